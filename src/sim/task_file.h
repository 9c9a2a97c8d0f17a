// The shadow command-block registers of one device. Each of the four address and count
// registers and the features register is a two-byte FIFO: a write pushes the byte written before
// into the "previous" slot, which 48-bit commands take as their high-order byte and which the
// host reads back with HOB set in device control.
#pragma once

#include <cstdint>

namespace sim {

struct TaskFile {
    uint8_t features = 0, featuresPrev = 0;
    uint8_t count = 0, countPrev = 0;
    uint8_t lbaLow = 0, lbaLowPrev = 0;
    uint8_t lbaMid = 0, lbaMidPrev = 0;
    uint8_t lbaHigh = 0, lbaHighPrev = 0;
    uint8_t device = 0;
    uint8_t error = 0;

    // A host write to register base+`offset` (1 features .. 6 device).
    void write(unsigned offset, uint8_t value) {
        auto push = [value](uint8_t& current, uint8_t& previous) {
            previous = current;
            current = value;
        };
        switch (offset) {
            case 1:
                push(features, featuresPrev);
                break;
            case 2:
                push(count, countPrev);
                break;
            case 3:
                push(lbaLow, lbaLowPrev);
                break;
            case 4:
                push(lbaMid, lbaMidPrev);
                break;
            case 5:
                push(lbaHigh, lbaHighPrev);
                break;
            case 6:
                device = value;
                break;
            default:
                break;
        }
    }

    bool lbaMode() const { return (device & 0x40) != 0; }
    unsigned unit() const { return (device >> 4) & 1; }

    uint32_t lba28() const {
        return static_cast<uint32_t>(lbaLow) | (static_cast<uint32_t>(lbaMid) << 8) |
               (static_cast<uint32_t>(lbaHigh) << 16) |
               (static_cast<uint32_t>(device & 0x0F) << 24);
    }
    uint64_t lba48() const {
        return static_cast<uint64_t>(lbaLow) | (static_cast<uint64_t>(lbaMid) << 8) |
               (static_cast<uint64_t>(lbaHigh) << 16) | (static_cast<uint64_t>(lbaLowPrev) << 24) |
               (static_cast<uint64_t>(lbaMidPrev) << 32) |
               (static_cast<uint64_t>(lbaHighPrev) << 40);
    }
    // Sector counts as the commands count them: 0 means 256 (28-bit) or 65536 (48-bit).
    uint32_t count28() const { return count == 0 ? 256u : count; }
    uint32_t count48() const {
        uint32_t n = static_cast<uint32_t>(count) | (static_cast<uint32_t>(countPrev) << 8);
        return n == 0 ? 65536u : n;
    }
    uint16_t features48() const { return static_cast<uint16_t>(features | (featuresPrev << 8)); }

    // Results: a 28-bit address goes into LBA low/mid/high and the low nibble of device.
    void setLba28(uint32_t lba) {
        lbaLow = static_cast<uint8_t>(lba);
        lbaMid = static_cast<uint8_t>(lba >> 8);
        lbaHigh = static_cast<uint8_t>(lba >> 16);
        device = static_cast<uint8_t>((device & 0xF0) | ((lba >> 24) & 0x0F));
    }
    // A 48-bit address fills both halves of each FIFO, so that HOB reads return bits 24-47.
    void setLba48(uint64_t lba) {
        lbaLow = static_cast<uint8_t>(lba);
        lbaMid = static_cast<uint8_t>(lba >> 8);
        lbaHigh = static_cast<uint8_t>(lba >> 16);
        lbaLowPrev = static_cast<uint8_t>(lba >> 24);
        lbaMidPrev = static_cast<uint8_t>(lba >> 32);
        lbaHighPrev = static_cast<uint8_t>(lba >> 40);
    }
};

}  // namespace sim
