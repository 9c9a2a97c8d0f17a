// The "Ожидание BSY" dialog: the drive has stayed busy past the BSY time-out.
#pragma once

#include <cstdint>

#include "ata/bsy_wait_prompt.h"

// Runs the dialog modally on the desktop ("Винт не освободился за %i секунд") and returns the
// chosen way on. Closing it with Esc takes the chosen item too; "Прервать" is preset.
BsyWaitChoice askBsyWait(unsigned seconds);
