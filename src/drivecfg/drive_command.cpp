/*
 * Issues a task file and turns the drive's ending into 1 or 0; the data-out form judges the drive
 * twice, before and after the sector.
 */
#include "drivecfg/drive_command.h"

#include "ata/ata_transfer.h"

int driveFinishedCleanly(DriveHandle& drive) {
    if (drive.waitOrAsk(DriveCondition::kNotBusy) != WaitResult::kReady) return 0;
    return drive.endedWithErr() ? 0 : 1;
}

int sendCommand(DriveHandle& drive, const TaskFile& file) {
    drive.issue(file);
    return driveFinishedCleanly(drive);
}

bool driveAsksForData(DriveHandle& drive) {
    return drive.waitOrAsk(DriveCondition::kDataRequest) == WaitResult::kReady;
}

int sendCommandWithSector(DriveHandle& drive, const TaskFile& file, const uint8_t* sector) {
    // A command refused with ERR stops here, before a word of the sector is written.
    if (!sendCommand(drive, file)) return 0;
    if (!driveAsksForData(drive)) return 0;
    if (ataWriteData(drive, sector, kSectorBytes) != kSectorBytes) return 0;
    return driveFinishedCleanly(drive);
}
