// Writing command images to the drive's registers. Nothing here waits for the drive.
#pragma once

#include <cstdint>

#include "ata/command_block.h"
#include "ata/drive_handle.h"
#include "ata/task_file.h"  // kLba28Limit

// ORs the channel's device bit into byte 5 of `block` (the caller's copy changes), then writes
// bytes 0..6 to base+1..base+7; the command register last starts the command.
void ataOutBlock(CommandBlock& block);

// A 48-bit command: each register pair takes its high ("previous") byte first, then its low
// byte; device/head gets E0h with the device bit, then the command.
void ataIssueLba48(uint16_t features, uint16_t count, uint64_t lba, uint8_t command);

// READ VERIFY SECTORS (40h) for a 28-bit LBA; count 0 means 256. Defined here: the scans send
// one per block.
[[gnu::always_inline]] inline void ataVerify28(DriveHandle& drive, uint32_t lba, uint8_t count) {
    drive.issue(TaskFile::lba28(ata_cmd::kReadVerify, lba, count));
}
void ataVerify28(uint32_t lba, uint8_t count);
// READ VERIFY SECTORS EXT (42h); count 0 means 65536.
[[gnu::always_inline]] inline void ataVerify48(DriveHandle& drive, uint64_t lba, uint16_t count) {
    drive.issue(TaskFile::lba48(ata_cmd::kReadVerifyExt, lba, count));
}
void ataVerify48(uint64_t lba, uint16_t count);

// SET FEATURES (EFh) with a subcommand; 1 when the drive's wait (waitOrAsk) ended ready, 0 when
// it was given up.
int ataSetFeatures(DriveHandle& drive, uint8_t subcommand);
int ataSetFeatures(uint8_t subcommand);

// Software reset: SRST (with nIEN clear) for `milliseconds`, then released. The drive is not
// waited for afterwards.
void ataSoftReset(unsigned milliseconds);
