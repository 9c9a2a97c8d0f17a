// PCI configuration mechanism #1: an address latch at 0CF8h (bit 31 enable, bus 23-16, device
// 15-11, function 10-8, register 7-2) and a data window at 0CFCh-0CFFh. The configuration space
// itself comes from a PciConfigSource: simulated functions on the virtual PC, sysfs on the host.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/port_bus.h"

namespace platform {

class PciConfigSource {
  public:
    virtual ~PciConfigSource() = default;
    // The aligned dword at `reg` (multiple of 4) of bus:device.function; FFFFFFFFh when no such
    // function exists.
    virtual uint32_t readDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) = 0;
    // Writes `size` bytes (1, 2 or 4) of `value` starting at byte `reg` (not necessarily
    // aligned for 1 and 2). A source may ignore writes it does not allow.
    virtual void write(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg, uint32_t value,
                       unsigned size) = 0;
};

class PciMechanism1 final : public IoDevice {
  public:
    explicit PciMechanism1(PciConfigSource* source) : source_(source) {}
    void setSource(PciConfigSource* source);

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;
    uint16_t in16(uint16_t port) override;
    void out16(uint16_t port, uint16_t value) override;
    uint32_t in32(uint16_t port) override;
    void out32(uint16_t port, uint32_t value) override;

  private:
    uint32_t readData(unsigned offset, unsigned size);
    void writeData(unsigned offset, uint32_t value, unsigned size);

    std::mutex mutex_;
    PciConfigSource* source_;
    uint32_t address_ = 0;
};

}  // namespace platform
