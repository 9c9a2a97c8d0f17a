// The PC's I/O address space: 64K ports, each routed to the device model that decodes it.
// Ports nobody decodes read as the floating bus (all ones) and ignore writes, as on an ISA bus.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// A device that decodes some I/O ports. Only in8/out8 are required; the wider and string
// forms default to byte accesses on consecutive ports of the same device, which is what an
// 8-bit ISA device sees. Devices with a real 16/32-bit port (the ATA data register) override
// them.
class IoDevice {
  public:
    virtual ~IoDevice() = default;
    virtual uint8_t in8(uint16_t port) = 0;
    virtual void out8(uint16_t port, uint8_t value) = 0;

    virtual uint16_t in16(uint16_t port);
    virtual void out16(uint16_t port, uint16_t value);
    virtual uint32_t in32(uint16_t port);
    virtual void out32(uint16_t port, uint32_t value);

    // REP INSW / OUTSW / INSD / OUTSD: `count` items of 2 or 4 bytes, low byte first in memory.
    virtual void ins16(uint16_t port, uint16_t* dst, size_t count);
    virtual void outs16(uint16_t port, const uint16_t* src, size_t count);
    virtual void ins32(uint16_t port, uint32_t* dst, size_t count);
    virtual void outs32(uint16_t port, const uint32_t* src, size_t count);
};

// Decodes nothing: reads FFh, drops writes.
class FloatingBus final : public IoDevice {
  public:
    uint8_t in8(uint16_t) override { return 0xFF; }
    void out8(uint16_t, uint8_t) override {}
    uint16_t in16(uint16_t) override { return 0xFFFF; }
    void out16(uint16_t, uint16_t) override {}
    uint32_t in32(uint16_t) override { return 0xFFFFFFFFu; }
    void out32(uint16_t, uint32_t) override {}
};

class PortBus {
  public:
    PortBus();

    // Routes ports [first, first + count) to `device` (nullptr gives them back to the floating
    // bus). Later attachments replace earlier ones port by port. The device must outlive the bus
    // or be detached first.
    void attach(uint16_t first, uint32_t count, IoDevice* device);
    void detach(uint16_t first, uint32_t count) { attach(first, count, nullptr); }
    IoDevice* deviceAt(uint16_t port) const { return map_[port]; }
    bool decoded(uint16_t port) const { return map_[port] != &floating_; }

    uint8_t in8(uint16_t port) { return map_[port]->in8(port); }
    void out8(uint16_t port, uint8_t v) { map_[port]->out8(port, v); }
    uint16_t in16(uint16_t port) { return map_[port]->in16(port); }
    void out16(uint16_t port, uint16_t v) { map_[port]->out16(port, v); }
    uint32_t in32(uint16_t port) { return map_[port]->in32(port); }
    void out32(uint16_t port, uint32_t v) { map_[port]->out32(port, v); }
    void ins16(uint16_t port, uint16_t* d, size_t n) { map_[port]->ins16(port, d, n); }
    void outs16(uint16_t port, const uint16_t* s, size_t n) { map_[port]->outs16(port, s, n); }
    void ins32(uint16_t port, uint32_t* d, size_t n) { map_[port]->ins32(port, d, n); }
    void outs32(uint16_t port, const uint32_t* s, size_t n) { map_[port]->outs32(port, s, n); }

  private:
    FloatingBus floating_;
    std::array<IoDevice*, 65536> map_;
};

}  // namespace platform
