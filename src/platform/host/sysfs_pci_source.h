// PCI configuration space read from the kernel's sysfs files
// (<root>/<domain:bus:device.function>/config), so that mechanism #1 on the host PC never
// touches the real 0CF8h/0CFCh (the kernel serialises access to them). Only PCI domain 0 is
// reachable, as through the real ports. The single write allowed is to the IDE timing
// registers (bytes 40h-43h) of an Intel IDE function; every other write is dropped.
#pragma once

#include <string>

#include "platform/pci.h"

namespace platform {

class SysfsPciSource final : public PciConfigSource {
  public:
    explicit SysfsPciSource(std::string rootDir = "/sys/bus/pci/devices");

    uint32_t readDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) override;
    void write(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg, uint32_t value,
               unsigned size) override;

    // Whether a write of `size` bytes at `reg` of this function would reach the device.
    bool writeAllowed(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg, unsigned size);

  private:
    std::string configPath(uint8_t bus, uint8_t device, uint8_t function) const;

    std::string root_;
};

}  // namespace platform
