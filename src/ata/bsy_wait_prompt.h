// What a drive wait does once the drive has stayed busy past the BSY time-out: it asks. The
// program installs the "Ожидание BSY" dialog; without one (command code run without a screen)
// the command is abandoned, so no wait can hang.
#pragma once

#include <cstdint>

enum class BsyWaitChoice {
    kWaitOn = 0,   // "Продолжить ожидание": poll on until BSY clears or Esc
    kAbandon = 1,  // "Прервать выполнение команды": the operation fails
    kEmergencyExit = 2,  // "Аварийный выход из программы": exit code 8, nothing saved
};

using BsyWaitPrompt = BsyWaitChoice (*)(unsigned seconds);

// Installs `prompt` (nullptr: abandon) and returns the one it replaces.
BsyWaitPrompt setBsyWaitPrompt(BsyWaitPrompt prompt);

// The installed prompt's answer, kAbandon when none is installed.
BsyWaitChoice promptBsyWait(unsigned seconds);
