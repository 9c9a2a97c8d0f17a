// The image of the seven command-block registers base+1 .. base+7, and the fixed images the
// drive operations start from.
#pragma once

#include <cstdint>

#include "ata/ata_codes.h"

// Byte n is written to port base+1+n; the command register (byte 6) goes last and starts the
// command.
struct CommandBlock {
    enum Register : int {
        kFeatures = 0,
        kSectorCount = 1,
        kLbaLow = 2,   // sector number
        kLbaMid = 3,   // cylinder low
        kLbaHigh = 4,  // cylinder high
        kDeviceHead = 5,
        kCommand = 6,
    };
    static constexpr int kSize = 7;

    uint8_t reg[kSize] = {};

    uint8_t& operator[](int index) { return reg[index]; }
    uint8_t operator[](int index) const { return reg[index]; }

    // Puts a 28-bit LBA into the LBA registers; bits 24..27 go into device/head together with
    // the LBA-mode bits E0h (the device bit is added when the block is written).
    [[gnu::always_inline]] void setLba28(uint32_t lba) {
        reg[kLbaLow] = static_cast<uint8_t>(lba);
        reg[kLbaMid] = static_cast<uint8_t>(lba >> 8);
        reg[kLbaHigh] = static_cast<uint8_t>(lba >> 16);
        reg[kDeviceHead] = static_cast<uint8_t>(((lba >> 24) & 0x0F) | ata_device_head::kLbaMode);
    }
};

static_assert(sizeof(CommandBlock) == CommandBlock::kSize);

constexpr CommandBlock kVerify28Template{{0, 0, 0, 0, 0, 0, ata_cmd::kReadVerify}};
constexpr CommandBlock kSetFeaturesTemplate{
    {0, 0, 0, 0, 0, ata_device_head::kObsolete, ata_cmd::kSetFeatures}};
constexpr CommandBlock kStandbyImmediateTemplate{
    {0, 0, 0, 0, 0, ata_device_head::kObsolete, ata_cmd::kStandbyImmediate}};
constexpr CommandBlock kReadSectorTemplate{{0, 1, 0, 0, 0, 0, ata_cmd::kReadSectors}};
constexpr CommandBlock kWriteSectorTemplate{
    {0, 1, 0, 0, 0, ata_device_head::kObsolete, ata_cmd::kWriteSectors}};
