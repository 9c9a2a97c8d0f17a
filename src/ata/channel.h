// The ATA channel the program works on: one command block, one control port, and which of the
// two devices on it is selected.
#pragma once

#include <cstdint>

#include "ata/ata_codes.h"

namespace ata_device {
constexpr uint16_t kMaster = 0x00, kSlave = 0x10;
}  // namespace ata_device

struct Channel {
    uint16_t base = 0x170;                     // command block: data register
    uint16_t control = 0x376;                  // device control (write) / alternate status (read)
    uint16_t deviceBit = ata_device::kMaster;  // OR-ed into every device/head value written
    uint16_t firstRegPort = 0x171;             // base+1: features / error
    uint16_t statusPort = 0x177;               // base+7: command / status

    // Recomputes firstRegPort and statusPort after `base` changed. Nothing calls it implicitly.
    void derivePorts() {
        firstRegPort = static_cast<uint16_t>(base + 1);
        statusPort = static_cast<uint16_t>(base + 7);
    }
    // A channel on `base` and `control` with its derived ports, `deviceBit` selected.
    static Channel at(uint16_t base, uint16_t control, uint16_t deviceBit = ata_device::kMaster) {
        Channel c;
        c.base = base;
        c.control = control;
        c.deviceBit = deviceBit;
        c.derivePorts();
        return c;
    }
    uint16_t port(uint16_t offset) const { return static_cast<uint16_t>(base + offset); }
    uint8_t deviceSelect() const { return static_cast<uint8_t>(deviceBit); }
};
