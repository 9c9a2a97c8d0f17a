// Sending one command block and judging how the drive finished it. Every sequence of drive
// configuration goes through here, so an abandoned wait can never pass for success: the ERR bit
// is only looked at once BSY is clear.
#pragma once

#include <cstdint>

#include "services/command_block.h"

// Whether ERR is set in the status register now.
bool driveReportsError();

// ataWaitNotBusy, then the ERR bit: 1 when the drive finished without ERR, 0 on ERR or when the
// user abandoned the wait.
int driveFinishedCleanly();

// ataOutBlock of `block` (the device bit is added), then driveFinishedCleanly.
int sendCommand(CommandBlock block);

// sendCommand, then the 512-byte `sector` as the command's data-out block (ataWaitDrq, 16-bit
// words while DRQ is set), then driveFinishedCleanly. 0 as soon as any step fails: a drive that
// never asks for the data, or takes less than a sector, does not finish the command.
int sendCommandWithSector(CommandBlock block, const uint8_t* sector);
