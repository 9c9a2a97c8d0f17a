// The virtual PC as the current machine (support/sim/virtual_pc_boot.h), with the channel set the
// way the program sets it.
#pragma once

#include <cstdint>

#include "support/sim/virtual_pc_boot.h"

// Makes (base, control, device bit) the current channel.
void useChannel(uint16_t base, uint16_t control, uint16_t deviceBit = 0);
