// A drive that the kernel's own driver keeps and that the program reaches only through it
// (--device): the name the kernel gives it, and the controller it really sits behind, as sysfs
// shows them. The program's channel ports lead to that one drive, so the legacy channels and
// on-board IDE functions of the PC say nothing about it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The host adapter between the PC and the drive: a PCI controller (AHCI, IDE, RAID, SAS), or
// the USB bridge of an enclosure or dock.
struct DriveAdapter {
    enum class Bus { kPci, kUsb };
    Bus bus = Bus::kPci;
    uint16_t vendor = 0;
    uint16_t device = 0;
    // PCI: base class, subclass and programming interface (the 24 bits of configuration bytes
    // 09h-0Bh). 0 for USB.
    uint32_t classCode = 0;
    // Where it sits: the PCI address ("0000:00:1f.2") or the USB port path ("2-1").
    std::string address;
    // USB: the bridge's manufacturer and product strings; empty for PCI (sysfs names no PCI
    // device).
    std::string product;
};

struct KernelDrive {
    std::string name;  // "sda", "sg1": the node the program opened, without /dev/
    std::optional<DriveAdapter> adapter;  // empty when sysfs does not show the way to it
};

}  // namespace platform
