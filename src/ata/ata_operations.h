// Complete drive operations that several windows share.
#pragma once

#include <cstdint>

#include "ata/task_file.h"  // kLba48Limit

class DriveHandle;

enum class DrivePresence {
    kAnswers,  // the registers keep what was written
    kBusy,     // they read back as the status register, BSY lit: a drive that is working
    kAbsent,   // nothing there (the floating bus reads FFh, BSY included)
};

// The presence test without a message: with the device selected, the sector count and LBA low
// registers must keep 55h and AAh. A drive with BSY set answers every register read with its
// status and ignores the writes, so a failed test is told apart by the status register.
DrivePresence ataDrivePresence();

// The error box of a drive that did not answer: busy, or not there; nothing for kAnswers.
void reportDriveMissing(DrivePresence presence);

// Whether a drive answers on the channel (ataDrivePresence): 1, or 0 with the error box
// "На выбранном контроллере винт не обнаружен", or for a busy drive one that says it is busy.
int ataDrivePresent();

// READ SECTORS of `count` (1..127) sectors into `destination` (count × 512 bytes), READ SECTORS
// EXT from LBA 2^28 on. The first 512 bytes are cleared first, so a failed read leaves zeros
// there. 1 on success; 0 on ERR, an abandoned wait, or a count or LBA out of range.
int ataReadSectors(DriveHandle& drive, uint64_t lba, uint8_t* destination, unsigned count);
int ataReadSectors(uint64_t lba, uint8_t* destination, unsigned count);

// WRITE SECTORS of one sector (512 bytes), WRITE SECTORS EXT from LBA 2^28 on. 1 on success.
int ataWriteSector(DriveHandle& drive, uint64_t lba, const uint8_t* source);
int ataWriteSector(uint64_t lba, const uint8_t* source);

// STANDBY IMMEDIATE, waited for: 1 when the drive finished it without ERR, 0 on ERR or an
// abandoned wait.
int ataStandbyImmediate();

// The largest sector count of one ataReadSectors.
constexpr unsigned kMaxReadSectors = 127;
