// The program's global state as a fresh start leaves it, for fixtures that run the program's
// code one test after another in one process.
#pragma once

#include <cstdint>

#include "services/config.h"

// The settings record at its defaults (BSY time-out `bsyTimeoutSeconds`), the channel at
// `base`/`control` with the master selected, the register window's values and state, the batch
// packet, the status freeze, the XMS registry, the command file "default.ini"; the message-box
// and BSY-dialog seams removed (a fixture with an application object gets them from it).
void resetProgramState(uint16_t base = 0x170, uint16_t control = 0x376,
                       uint16_t bsyTimeoutSeconds = defaultConfigRecord().bsyTimeout);
