/*
 * Models PCI configuration mechanism #1: a 32-bit write latches an address, and accesses to the
 * data window are then carried to the configuration source for the function and register it names.
 * With the enable bit clear or no source set, reads give all ones and writes are dropped. The
 * mutex covers the latch and the source for one access at a time, not for an address write and the
 * data access after it. readData and writeData expect it to be held.
 */
#include "platform/pci.h"

namespace platform {

namespace {
constexpr uint16_t kAddressPort = 0xCF8;
constexpr uint16_t kDataPort = 0xCFC;
constexpr uint32_t kEnable = 0x80000000u;
// Bits 30-24 are reserved and bits 1-0 select no byte: they read back as zero.
constexpr uint32_t kAddressBits = 0x80FFFFFCu;
}  // namespace

void PciMechanism1::setSource(PciConfigSource* source) {
    std::lock_guard<std::mutex> lock(mutex_);
    source_ = source;
}

uint32_t PciMechanism1::readData(unsigned offset, unsigned size) {
    if (!(address_ & kEnable) || !source_) return 0xFFFFFFFFu;
    // Address 80000940h, for example, selects bus 0, device 1, function 1, register 40h.
    const uint8_t bus = static_cast<uint8_t>(address_ >> 16);
    const uint8_t device = (address_ >> 11) & 0x1F;
    const uint8_t function = (address_ >> 8) & 0x07;
    const uint8_t reg = static_cast<uint8_t>(address_ & 0xFC);
    const uint32_t dword = source_->readDword(bus, device, function, reg);
    uint32_t value = 0;
    // The source always gives a whole dword, from which the wanted bytes are picked. With
    // 12345678h there, a 16-bit read at 0CFFh takes 12h as its low byte and FFh as its high one,
    // giving FF12h.
    for (unsigned i = 0; i < size; ++i) {
        const unsigned byteIndex = offset + i;
        // Bytes past 0CFFh are not part of the window.
        const uint32_t byte = byteIndex < 4 ? (dword >> (8 * byteIndex)) & 0xFF : 0xFF;
        value |= byte << (8 * i);
    }
    return value;
}

void PciMechanism1::writeData(unsigned offset, uint32_t value, unsigned size) {
    if (!(address_ & kEnable) || !source_) return;
    // Cuts off what would run past the window: a 16-bit write at 0CFFh passes on only its low
    // byte. The offset must not exceed 4, or the subtraction wraps; the ports the machine attaches
    // keep it at 3 or less.
    if (offset + size > 4) size = 4 - offset;
    const uint8_t bus = static_cast<uint8_t>(address_ >> 16);
    const uint8_t device = (address_ >> 11) & 0x1F;
    const uint8_t function = (address_ >> 8) & 0x07;
    // Unlike a read, a write names the exact byte: with register 40h latched, a write to 0CFDh
    // goes to 41h.
    const uint8_t reg = static_cast<uint8_t>((address_ & 0xFC) + offset);
    source_->write(bus, device, function, reg, value, size);
}

// Only a 32-bit access reaches the address latch; 8- and 16-bit accesses to 0CF8h-0CFBh are
// ordinary I/O that nothing here decodes.
uint8_t PciMechanism1::in8(uint16_t port) {
    // Decided from the port alone, so no lock is needed yet.
    if (port < kDataPort) return 0xFF;
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<uint8_t>(readData(port - kDataPort, 1));
}

void PciMechanism1::out8(uint16_t port, uint8_t value) {
    if (port < kDataPort) return;
    std::lock_guard<std::mutex> lock(mutex_);
    writeData(port - kDataPort, value, 1);
}

uint16_t PciMechanism1::in16(uint16_t port) {
    if (port < kDataPort) return 0xFFFF;
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<uint16_t>(readData(port - kDataPort, 2));
}

void PciMechanism1::out16(uint16_t port, uint16_t value) {
    if (port < kDataPort) return;
    std::lock_guard<std::mutex> lock(mutex_);
    writeData(port - kDataPort, value, 2);
}

uint32_t PciMechanism1::in32(uint16_t port) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (port == kAddressPort) return address_;
    if (port < kDataPort) return 0xFFFFFFFFu;
    return readData(port - kDataPort, 4);
}

void PciMechanism1::out32(uint16_t port, uint32_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (port == kAddressPort) {
        // Masked on the way in, so a read returns the latch as it is: FFFFFFFFh written reads back
        // as 80FFFFFCh.
        address_ = value & kAddressBits;
    } else if (port >= kDataPort) {
        writeData(port - kDataPort, value, 4);
    }
}

}  // namespace platform
