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
    // bus). Later attachments replace earlier ones port by port, and end a routing to the
    // processor. The device must outlive the bus or be detached first.
    void attach(uint16_t first, uint32_t count, IoDevice* device);
    void detach(uint16_t first, uint32_t count) { attach(first, count, nullptr); }
    IoDevice* deviceAt(uint16_t port) const { return map_[port]; }
    bool decoded(uint16_t port) const { return map_[port] != &floating_; }

    // Byte accesses of ports [first, first + count), already attached, go straight to the
    // processor's IN and OUT instructions instead of through their device: the real channel of
    // the host PC, whose device would pass a byte access to the same instruction after checks it
    // always passes. Each access through the device costs two calls through a virtual table,
    // which an emulated processor pays dearly for. Wider and string accesses still go through
    // the device. A status port's read that finds BSY set is followed by the processor's
    // spin-wait hint, as the device's is. Only where the processor has I/O ports (elsewhere it
    // changes nothing), and only for ports the thread that accesses them may reach.
    void routeBytesToProcessor(uint16_t first, uint32_t count, bool statusPort = false);
    bool routedToProcessor(uint16_t port) const { return processor_[port] != 0; }

    // The processor's route is laid out as the straight path: it is the one whose every
    // instruction counts, where a device's costs a call through its virtual table anyway. Always
    // inline: in a link-time optimised build the compiler's limits on the program's growth would
    // otherwise leave some of them calls inside a scan's loop.
    [[gnu::always_inline]] uint8_t in8(uint16_t port) {
        if (processor_[port] != 0) [[likely]]
            return processorIn8(port);
        return map_[port]->in8(port);
    }
    [[gnu::always_inline]] void out8(uint16_t port, uint8_t v) {
        if (processor_[port] != 0) [[likely]]
            return processorOut8(port, v);
        map_[port]->out8(port, v);
    }
    uint16_t in16(uint16_t port) { return map_[port]->in16(port); }
    void out16(uint16_t port, uint16_t v) { map_[port]->out16(port, v); }
    uint32_t in32(uint16_t port) { return map_[port]->in32(port); }
    void out32(uint16_t port, uint32_t v) { map_[port]->out32(port, v); }
    void ins16(uint16_t port, uint16_t* d, size_t n) { map_[port]->ins16(port, d, n); }
    void outs16(uint16_t port, const uint16_t* s, size_t n) { map_[port]->outs16(port, s, n); }
    void ins32(uint16_t port, uint32_t* d, size_t n) { map_[port]->ins32(port, d, n); }
    void outs32(uint16_t port, const uint32_t* s, size_t n) { map_[port]->outs32(port, s, n); }

  private:
    static constexpr uint8_t kProcessorPort = 1, kStatusPort = 2;
    static constexpr uint8_t kBsy = 0x80;

    [[gnu::always_inline]] uint8_t processorIn8(uint16_t port) {
#if defined(__x86_64__) || defined(__i386__)
        uint8_t value;
        __asm__ volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
        if ((value & kBsy) != 0 && (processor_[port] & kStatusPort) != 0) __asm__ volatile("pause");
        return value;
#else
        return map_[port]->in8(port);
#endif
    }
    [[gnu::always_inline]] void processorOut8(uint16_t port, uint8_t value) {
#if defined(__x86_64__) || defined(__i386__)
        __asm__ volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
#else
        map_[port]->out8(port, value);
#endif
    }

    FloatingBus floating_;
    std::array<IoDevice*, 65536> map_;
    std::array<uint8_t, 65536> processor_{};  // kProcessorPort, kStatusPort
};

// Fast path for the port functions: the current machine's bus, or a bus that decodes nothing
// while no machine is set.
extern PortBus* currentBus;

}  // namespace platform
