// The registers of one ATA command as the host writes them, and the rules that choose between
// its 28-bit and 48-bit forms.
#pragma once

#include <cstdint>

#include "ata/command_block.h"

// The command block registers base+1 .. base+7. A 48-bit command (`ext`) also has the high-order
// ("previous") byte of features, sector count and the three LBA registers: the ATA standard
// reads them back with HOB set in device control, and the host writes each one just before the
// low-order byte of the same register.
struct TaskFile {
    uint8_t features = 0;
    uint8_t count = 0;
    uint8_t lbaLow = 0;
    uint8_t lbaMid = 0;
    uint8_t lbaHigh = 0;
    uint8_t device = 0;  // the handle ORs in its device bit when it writes the command
    uint8_t command = 0;

    struct Hob {
        uint8_t features = 0;
        uint8_t count = 0;
        uint8_t lbaLow = 0;   // LBA bits 24..31
        uint8_t lbaMid = 0;   // LBA bits 32..39
        uint8_t lbaHigh = 0;  // LBA bits 40..47
    } hob;
    bool ext = false;

    // The builders are defined here so that a scan's command is put together where it is sent,
    // and always inline, so that its bytes become the values of the port writes themselves.
    // A 28-bit LBA command: bits 24..27 in device/head with the LBA-mode bits E0h. A count of 0
    // means 256 sectors.
    [[gnu::always_inline]] static TaskFile lba28(uint8_t command, uint32_t lba, uint8_t count,
                                                 uint8_t features = 0) {
        CommandBlock block;
        block[CommandBlock::kFeatures] = features;
        block[CommandBlock::kSectorCount] = count;
        block[CommandBlock::kCommand] = command;
        block.setLba28(lba);
        return of(block);
    }
    // A 48-bit LBA command, device/head E0h. A count of 0 means 65536 sectors.
    [[gnu::always_inline]] static TaskFile lba48(uint8_t command, uint64_t lba, uint16_t count,
                                                 uint16_t features = 0) {
        TaskFile file;
        file.ext = true;
        file.features = byteOf(features, 0);
        file.hob.features = byteOf(features, 8);
        file.count = byteOf(count, 0);
        file.hob.count = byteOf(count, 8);
        file.lbaLow = byteOf(lba, 0);
        file.lbaMid = byteOf(lba, 8);
        file.lbaHigh = byteOf(lba, 16);
        file.hob.lbaLow = byteOf(lba, 24);
        file.hob.lbaMid = byteOf(lba, 32);
        file.hob.lbaHigh = byteOf(lba, 40);
        file.device = ata_device_head::kLbaMode;
        file.command = command;
        return file;
    }
    // The seven bytes of a command block, written as they stand.
    [[gnu::always_inline]] static TaskFile of(const CommandBlock& block) {
        TaskFile file;
        file.features = block[CommandBlock::kFeatures];
        file.count = block[CommandBlock::kSectorCount];
        file.lbaLow = block[CommandBlock::kLbaLow];
        file.lbaMid = block[CommandBlock::kLbaMid];
        file.lbaHigh = block[CommandBlock::kLbaHigh];
        file.device = block[CommandBlock::kDeviceHead];
        file.command = block[CommandBlock::kCommand];
        return file;
    }

  private:
    static constexpr uint8_t byteOf(uint64_t value, int shift) {
        return static_cast<uint8_t>(value >> shift);
    }
};

// The highest LBA a 28-bit command can address, plus one.
constexpr uint64_t kLba28Limit = 0x10000000;
// The first LBA beyond what 48-bit commands address.
constexpr uint64_t kLba48Limit = 1ull << 48;

// The rules the drive commands choose their address form by. Each one is its own: they differ
// on purpose (what the user asked for, what a block reaches, where it starts).

// The user's "LBA48" box alone: the 48-bit form when it is ticked, whatever the address (the
// verify and write tests, whose ranges stop below 2^28 without the box).
constexpr bool lba48Chosen(bool lba48Box) {
    return lba48Box;
}

// The box, or a block of `count` sectors at `lba` that reaches past the last 28-bit address
// (the speed graph's verify commands).
constexpr bool lba48ForBlock(bool lba48Box, uint64_t lba, uint32_t count) {
    return lba48Box || lba + count > kLba28Limit;
}

// An LBA from 2^28 on, whatever the count (sector reads and writes, the speed graph's reads).
constexpr bool lba48FromStart(uint64_t lba) {
    return lba >= kLba28Limit;
}

// Whether a 48-bit command addresses `lba` at all.
constexpr bool lbaAddressable(uint64_t lba) {
    return lba < kLba48Limit;
}
