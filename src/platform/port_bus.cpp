#include "platform/port_bus.h"

namespace platform {

uint16_t IoDevice::in16(uint16_t port) {
    uint16_t lo = in8(port);
    uint16_t hi = in8(static_cast<uint16_t>(port + 1));
    return static_cast<uint16_t>(lo | (hi << 8));
}

void IoDevice::out16(uint16_t port, uint16_t value) {
    out8(port, static_cast<uint8_t>(value));
    out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint32_t IoDevice::in32(uint16_t port) {
    uint32_t lo = in16(port);
    uint32_t hi = in16(static_cast<uint16_t>(port + 2));
    return lo | (hi << 16);
}

void IoDevice::out32(uint16_t port, uint32_t value) {
    out16(port, static_cast<uint16_t>(value));
    out16(static_cast<uint16_t>(port + 2), static_cast<uint16_t>(value >> 16));
}

// The port stays the same for each item; only the memory position advances.
void IoDevice::ins16(uint16_t port, uint16_t* dst, size_t count) {
    for (size_t i = 0; i < count; ++i) dst[i] = in16(port);
}

void IoDevice::outs16(uint16_t port, const uint16_t* src, size_t count) {
    for (size_t i = 0; i < count; ++i) out16(port, src[i]);
}

void IoDevice::ins32(uint16_t port, uint32_t* dst, size_t count) {
    for (size_t i = 0; i < count; ++i) dst[i] = in32(port);
}

void IoDevice::outs32(uint16_t port, const uint32_t* src, size_t count) {
    for (size_t i = 0; i < count; ++i) out32(port, src[i]);
}

PortBus::PortBus() {
    map_.fill(&floating_);
}

void PortBus::attach(uint16_t first, uint32_t count, IoDevice* device) {
    IoDevice* target = device ? device : &floating_;
    for (uint32_t i = 0; i < count && first + i < 65536u; ++i) {
        map_[first + i] = target;
        processor_[first + i] = 0;
    }
}

void PortBus::routeBytesToProcessor(uint16_t first, uint32_t count, bool statusPort) {
#if defined(__x86_64__) || defined(__i386__)
    const uint8_t flags = statusPort ? kProcessorPort | kStatusPort : kProcessorPort;
    for (uint32_t i = 0; i < count && first + i < 65536u; ++i) processor_[first + i] = flags;
#else
    (void)first;
    (void)count;
    (void)statusPort;
#endif
}

}  // namespace platform
