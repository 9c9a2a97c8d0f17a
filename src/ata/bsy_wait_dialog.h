// The "Ожидание BSY" dialog: the drive has stayed busy past the BSY time-out.
#pragma once

#include <cstdint>

enum class BsyWaitChoice {
    kWaitOn = 0,   // "Продолжить ожидание": poll on until BSY clears or Esc
    kAbandon = 1,  // "Прервать выполнение команды": the operation fails
    kEmergencyExit = 2,  // "Аварийный выход из программы": exit code 8, nothing saved
};

// Runs the dialog modally on the desktop ("Винт не освободился за %i секунд") and returns the
// chosen way on. Closing it with Esc takes the chosen item too; "Прервать" is preset.
BsyWaitChoice askBsyWait(unsigned seconds);
