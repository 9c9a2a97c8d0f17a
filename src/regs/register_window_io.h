// The register window's own port accesses. It writes the command block exactly as the user typed
// it: no device-select bit is added, the user chooses the device through the device/head value.
#pragma once

#include <cstdint>

#include "ata/ata_codes.h"
#include "regs/register_window_state.h"

class DriveHandle;

// Device control values: bit 3 is always written set; HOB (80h) reads back the previous content
// of registers 1..5 of a 48-bit command.
constexpr uint8_t kDeviceControlHob = ata_control::kHob | 0x08;
constexpr uint8_t kDeviceControlPlain = 0x08;

// Reads registers 1..7 into the read values (with LBA48, first their HOB bytes into the high
// bytes) and the data word, which is taken only while neither BSY nor DRQ is set: a pending
// transfer is never disturbed by the read.
void readDriveRegisters(DriveHandle& drive, bool lba48, RegisterWindowState& state);

// Step 5 of opening the window: registers 1..7 as bytes, nothing else touched; data word 0.
void readDriveRegistersPlain(DriveHandle& drive, RegisterWindowState& state);

enum class DataWordWrite {
    kWhenIdle,  // "Послать": only while BSY and DRQ are both clear
    kAlways,    // a saved command: whatever the status shows
};

// Writes a register set: the data word (as `dataWrite` says), with LBA48 the high bytes of
// registers 1..5, then the low bytes of registers 1..7; the command register last starts it.
// Register by register rather than as a task file: the user's bytes go out in this order and
// unchanged, device/head included.
void writeDriveRegisters(DriveHandle& drive, uint16_t data, const uint16_t registers[7], bool lba48,
                         DataWordWrite dataWrite);
