// What a drive wait does once the drive has stayed busy past the BSY time-out, or the user has
// pressed Esc while it waits: it asks. The program installs the "Ожидание BSY" dialog; without
// one (command code run without a screen) the command is abandoned, so no wait can hang.
#pragma once

#include <cstdint>

enum class BsyWaitChoice {
    kWaitOn = 0,   // "Продолжить ожидание": poll on until BSY clears or Esc
    kAbandon = 1,  // "Прервать выполнение команды": the operation fails
    kEmergencyExit = 2,  // "Аварийный выход из программы": exit code 8, nothing saved
};

// What the drive has not done yet.
enum class DriveWaitFor {
    kBsyClear,     // the drive is still busy
    kDataRequest,  // BSY is clear, but the drive does not offer or ask for data (no DRQ)
};

// `seconds`: how long the wait has lasted (the BSY time-out, or less after Esc).
using BsyWaitPrompt = BsyWaitChoice (*)(unsigned seconds, DriveWaitFor waitedFor);

// Installs `prompt` (nullptr: abandon) and returns the one it replaces.
BsyWaitPrompt setBsyWaitPrompt(BsyWaitPrompt prompt);

// The installed prompt's answer, kAbandon when none is installed.
BsyWaitChoice promptBsyWait(unsigned seconds, DriveWaitFor waitedFor = DriveWaitFor::kBsyClear);
