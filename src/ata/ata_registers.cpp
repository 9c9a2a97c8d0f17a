/*
 * Turns register values and command templates into a TaskFile and hands it to a drive handle. Only
 * ataSetFeatures waits afterwards; after the others the caller must wait before relying on the
 * drive's status.
 */
#include "ata/ata_registers.h"

#include "ata/drive_handle.h"

void ataOutBlock(CommandBlock& block) {
    DriveHandle& drive = currentDrive();
    // The bit is ORed in and never cleared, so a block used for the slave still carries 10h if it
    // is issued again.
    block[CommandBlock::kDeviceHead] |= drive.ports().deviceSelect();
    drive.issue(TaskFile::of(block));
}

void ataIssueLba48(uint16_t features, uint16_t count, uint64_t lba, uint8_t command) {
    currentDrive().issue(TaskFile::lba48(command, lba, count, features));
}

void ataVerify28(uint32_t lba, uint8_t count) {
    ataVerify28(currentDrive(), lba, count);
}

void ataVerify48(uint64_t lba, uint16_t count) {
    ataVerify48(currentDrive(), lba, count);
}

int ataSetFeatures(DriveHandle& drive, uint8_t subcommand) {
    CommandBlock block = kSetFeaturesTemplate;
    block[CommandBlock::kFeatures] = subcommand;
    drive.issue(TaskFile::of(block));
    // The result tells only that BSY cleared; ERR is not part of it.
    return drive.waitOrAsk(DriveCondition::kNotBusy) == WaitResult::kReady ? 1 : 0;
}

int ataSetFeatures(uint8_t subcommand) {
    return ataSetFeatures(currentDrive(), subcommand);
}

void ataSoftReset(unsigned milliseconds) {
    currentDrive().softReset(milliseconds);
}
