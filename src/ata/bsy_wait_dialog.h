// The "Ожидание BSY" dialog: the drive has stayed busy past the BSY time-out.
#pragma once

#include <cstdint>

#include "ata/bsy_wait_prompt.h"

// Runs the dialog modally on the desktop and returns the chosen way on. Its text says what the
// drive has not done: "Винт не освободился за %i секунд" (BSY) or "Винт не выставил DRQ за %i
// секунд" (no data request). Closing it with Esc takes the chosen item too; "Прервать" is
// preset.
BsyWaitChoice askBsyWait(unsigned seconds, DriveWaitFor waitedFor = DriveWaitFor::kBsyClear);
