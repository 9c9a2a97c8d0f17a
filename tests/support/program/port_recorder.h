// Watches the ports of one ATA channel: every access still reaches the virtual drive, and the
// writes (with their width) and the data-register reads are kept in order for the test to read.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/port_bus.h"

struct PortWrite {
    uint16_t port;
    uint16_t value;
    int bits;  // 8 or 16

    friend bool operator==(const PortWrite&, const PortWrite&) = default;
};

class PortRecorder : public platform::IoDevice {
  public:
    PortRecorder(platform::PortBus& bus, uint16_t base, uint16_t control);
    ~PortRecorder() override;
    PortRecorder(const PortRecorder&) = delete;
    PortRecorder& operator=(const PortRecorder&) = delete;

    uint8_t in8(uint16_t port) override { return target(port)->in8(port); }
    void out8(uint16_t port, uint8_t value) override;
    uint16_t in16(uint16_t port) override;
    void out16(uint16_t port, uint16_t value) override;
    uint32_t in32(uint16_t port) override { return target(port)->in32(port); }
    void out32(uint16_t port, uint32_t value) override { target(port)->out32(port, value); }
    void ins16(uint16_t port, uint16_t* dst, size_t count) override;
    void outs16(uint16_t port, const uint16_t* src, size_t count) override;

    void clear() {
        writes.clear();
        dataReads = 0;
    }

    std::vector<PortWrite> writes;
    size_t dataReads = 0;  // words taken from the data register

  private:
    platform::IoDevice* target(uint16_t port) const;

    platform::PortBus& bus_;
    uint16_t base_, control_;
    platform::IoDevice* original_[9] = {};  // base+0..7, control
};
