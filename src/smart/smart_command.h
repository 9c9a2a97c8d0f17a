// The SMART command primitive: every SMART subcommand is ATA command B0h with the subcommand in
// the features register and the key 4Fh/C2h in LBA mid/high. Nothing here moves data: a caller
// of a subcommand with a data phase takes the sector itself (smartReadSector).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ata/drive_handle.h"

// How a SMART command ended.
enum class SmartOutcome {
    kDone,       // BSY cleared, ERR clear
    kError,      // BSY cleared with ERR set
    kAbandoned,  // the wait was given up (the BSY dialog, or Esc for the long wait)
};

// Writes the command block to `drive` and waits with the BSY time-out and its dialog.
SmartOutcome smartRun(DriveHandle& drive, uint8_t feature, uint8_t sectorCount, uint8_t lbaLow);

// 1 when the drive reported an error, 0 otherwise. A wait that was abandoned counts as an
// error: the drive never said it finished the command.
int smartCommand(DriveHandle& drive, uint8_t feature, uint8_t sectorCount, uint8_t lbaLow);

// The same for the captive self-tests: the wait has no time-out and ends at Esc (asked on every
// poll). 1 on ERR, 0 when the drive finished without error, -1 when the user pressed Esc (the
// drive may still be busy with the test). `eachTick`, when given, runs once a tick while the
// drive is busy.
int smartCommandLong(DriveHandle& drive, uint8_t feature, uint8_t sectorCount, uint8_t lbaLow,
                     const WaitTick& eachTick = {});

// LBA mid/high read F4h/2Ch: after ERR on a captive self-test, the drive ran the test and it
// failed. A drive that refused the command (SMART off, a test it does not have) leaves them at
// the key 4Fh/C2h.
bool smartFailureSignature(DriveHandle& drive);

// Takes the sector a data-in subcommand offers: waits for DRQ (bounded), then 16-bit transfers
// into `sector` (512 bytes). 1 when all 512 bytes came, 0 otherwise.
int smartReadSector(DriveHandle& drive, uint8_t* sector);

// The same with 32-bit transfers, as the logs are read. 1 when the block went through.
int smartReadSector32(DriveHandle& drive, uint8_t* sector);

// A SMART sector's last byte makes the sum of all 512 bytes 0 (mod 256).
bool smartChecksumOk(const uint8_t* sector);

constexpr size_t kSmartSectorBytes = 512;
