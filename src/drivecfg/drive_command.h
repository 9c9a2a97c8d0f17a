// Sending one command and judging how the drive finished it. Every sequence of drive
// configuration goes through here, so an abandoned wait can never pass for success: the ERR bit
// is only looked at once BSY is clear.
#pragma once

#include <cstdint>

#include "ata/drive_handle.h"
#include "ata/task_file.h"

// The wait with the BSY time-out and its dialog, then the ERR bit: 1 when the drive finished
// without ERR, 0 on ERR or when the user abandoned the wait.
int driveFinishedCleanly(DriveHandle& drive);

// `file` issued to `drive`, then driveFinishedCleanly.
int sendCommand(DriveHandle& drive, const TaskFile& file);

// sendCommand, then the 512-byte `sector` as the command's data-out block (the wait for DRQ,
// 16-bit words while DRQ is set), then driveFinishedCleanly. 0 as soon as any step fails: a
// drive that never asks for the data, or takes less than a sector, does not finish the command.
int sendCommandWithSector(DriveHandle& drive, const TaskFile& file, const uint8_t* sector);

// The wait for DRQ before a data-out block (the BSY time-out and its dialog): true once the
// drive asks for the data.
bool driveAsksForData(DriveHandle& drive);
