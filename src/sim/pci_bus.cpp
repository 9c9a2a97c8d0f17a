/*
 * Emulates PCI configuration space with two parallel arrays per function, the register contents
 * and the bits that writes may alter. The constructor fills both from a profile, storing initial
 * values without applying the mask. Bus accesses look the function up by its bus, device and
 * function numbers, and writes then pass through the mask byte by byte.
 */
#include "sim/pci_bus.h"

namespace sim {

namespace {
void put16(std::array<uint8_t, 256>& c, unsigned at, uint16_t v) {
    c[at] = static_cast<uint8_t>(v);
    c[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::array<uint8_t, 256>& c, unsigned at, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i) c[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

PciFunction::PciFunction(const PciFunctionProfile& p)
    : bus_(p.bus), device_(p.device), function_(p.function) {
    put16(config_, 0x00, p.vendor);
    put16(config_, 0x02, p.deviceId);
    put16(config_, 0x04, p.command);
    put16(config_, 0x06, 0x0280);  // fast back-to-back capable, medium DEVSEL timing
    config_[0x08] = p.revision;
    config_[0x09] = static_cast<uint8_t>(p.classCode);
    config_[0x0A] = static_cast<uint8_t>(p.classCode >> 8);
    config_[0x0B] = static_cast<uint8_t>(p.classCode >> 16);
    config_[0x0D] = 0x20;  // latency timer
    config_[0x0E] = p.multiFunction ? 0x80 : 0x00;
    // Command register: I/O, memory and bus-master enable.
    writable_[0x04] = 0x07;
    writable_[0x0C] = writable_[0x0D] = 0xFF;
    for (int i = 0; i < 6; ++i) {
        const PciBar& bar = p.bars[i];
        if (bar.size == 0) continue;
        unsigned at = 0x10 + 4 * i;
        // For a power-of-two size this leaves the address bits the BAR decodes. An I/O BAR of 16
        // ports gets the mask FFF0h after the 64K limit; writing all ones then reads back FFF1h,
        // because the I/O flag in bit 0 is not writable.
        uint32_t mask = ~(bar.size - 1) & (bar.io ? 0xFFFFFFFCu : 0xFFFFFFF0u);
        if (bar.io) mask &= 0x0000FFFFu;  // x86 I/O space is 64K
        put32(config_, at, (bar.address & mask) | (bar.io ? 0x01 : 0x00));
        for (unsigned b = 0; b < 4; ++b) writable_[at + b] = static_cast<uint8_t>(mask >> (8 * b));
    }
    put16(config_, 0x2C, p.subsystemVendor);
    put16(config_, 0x2E, p.subsystemId);
    config_[0x3C] = p.interruptLine;
    config_[0x3D] = p.interruptPin;
    writable_[0x3C] = 0xFF;
    if (p.ideTiming) {
        // IDE timing (40h-43h), slave timing (44h), Ultra DMA control and timing (48h, 4Ah-4Bh).
        put16(config_, 0x40, p.primaryTiming);
        put16(config_, 0x42, p.secondaryTiming);
        for (unsigned r = 0x40; r <= 0x44; ++r) writable_[r] = 0xFF;
        writable_[0x48] = 0x0F;
        writable_[0x4A] = 0x33;
        writable_[0x4B] = 0x33;
    }
}

uint32_t PciFunction::readDword(uint8_t reg) const {
    unsigned at = reg & 0xFC;
    // The top byte is made unsigned before the shift, since a promoted int shifted by 24 could
    // reach the sign bit.
    return config_[at] | (config_[at + 1] << 8) | (config_[at + 2] << 16) |
           (static_cast<uint32_t>(config_[at + 3]) << 24);
}

void PciFunction::writeByte(uint8_t reg, uint8_t value) {
    uint8_t mask = writable_[reg];
    config_[reg] = static_cast<uint8_t>((config_[reg] & ~mask) | (value & mask));
}

uint16_t PciFunction::ioBar(int index) const {
    uint32_t v = readDword(static_cast<uint8_t>(0x10 + 4 * index));
    // An unimplemented BAR stays zero because its mask is empty, so it fails this test too.
    if (!(v & 0x01)) return 0;
    return static_cast<uint16_t>(v & 0xFFFC);
}

void PciBus::add(const PciFunctionProfile& profile) {
    functions_.push_back(std::make_unique<PciFunction>(profile));
}

PciFunction* PciBus::find(uint8_t bus, uint8_t device, uint8_t function) {
    for (auto& f : functions_)
        if (f->bus() == bus && f->device() == device && f->function() == function) return f.get();
    return nullptr;
}

uint32_t PciBus::readDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
    PciFunction* f = find(bus, device, function);
    // All ones is what software scanning the bus expects where no function answers.
    return f ? f->readDword(reg) : 0xFFFFFFFFu;
}

void PciBus::write(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg, uint32_t value,
                   unsigned size) {
    PciFunction* f = find(bus, device, function);
    if (!f) return;
    bool decodeChanged = false;
    // Bytes are taken from the low end of the value; one that would land past register FFh is
    // dropped, not wrapped to 00h.
    for (unsigned i = 0; i < size && reg + i < 256u; ++i) {
        uint8_t at = static_cast<uint8_t>(reg + i);
        uint8_t before = f->readByte(at);
        f->writeByte(at, static_cast<uint8_t>(value >> (8 * i)));
        // Comparing stored bytes means that rewriting the same value or touching read-only bits
        // notifies nobody. The range 10h to 27h covers the six BARs.
        if (f->readByte(at) != before && (at == 0x04 || (at >= 0x10 && at < 0x28)))
            decodeChanged = true;
    }
    // Waiting until the loop ends lets the listener see a four-byte BAR write whole, and only
    // once.
    if (decodeChanged && listener_) listener_(*f);
}

}  // namespace sim
