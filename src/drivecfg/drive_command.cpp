/*
 * Builds each sending routine on the same two steps, a wait for BSY to clear and then a look at
 * ERR. A command with data is judged twice, before its sector goes out and after.
 */
#include "drivecfg/drive_command.h"

#include "ata/ata_registers.h"
#include "ata/ata_transfer.h"
#include "ata/ata_wait.h"
#include "ata/channel.h"
#include "platform/pc.h"

bool driveReportsError() {
    return (inportb(channel.statusPort) & ata_status::kErr) != 0;
}

int driveFinishedCleanly() {
    if (!ataWaitNotBusy()) return 0;
    return driveReportsError() ? 0 : 1;
}

int sendCommand(CommandBlock block) {
    ataOutBlock(block);
    return driveFinishedCleanly();
}

int sendCommandWithSector(CommandBlock block, const uint8_t* sector) {
    if (!sendCommand(block)) return 0;
    // Without DRQ the drive is not ready to take the words of the sector.
    if (!ataWaitDrq()) return 0;
    if (ataWriteData(sector, kSectorBytes) != kSectorBytes) return 0;
    return driveFinishedCleanly();
}
