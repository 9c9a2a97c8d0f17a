// The host protected area: the native maximum address and SET MAX ADDRESS. Drives with 48-bit
// addressing are read and set with the EXT commands (27h, 37h), all 48 bits of them; the others
// with the 28-bit pair (F8h, F9h). A limit the command cannot carry is refused, never cut.
#pragma once

#include <cstdint>

class DriveHandle;

// The native maximum LBA with the command of the drive's width; 0 when the drive does not
// answer it (no host protected area).
uint64_t readNativeMaxFor(DriveHandle& drive, bool lba48);

// The largest limit a SET MAX of that width can carry.
uint64_t maxLbaLimit(bool lba48);

enum class SetMaxResult {
    kDone,
    kRejected,  // ERR, or the wait was abandoned: "Ошибка установки HPA"
    kTooLarge,  // beyond what the command carries: nothing was sent
};

// READ NATIVE MAX ADDRESS (its result is not needed: the drive wants it right before), then SET
// MAX ADDRESS with `maxLba`; the VV bit of the sector count is set when `permanent`.
SetMaxResult setMaxAddress(DriveHandle& drive, uint64_t maxLba, bool permanent, bool lba48);
