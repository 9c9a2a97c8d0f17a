/*
 * Keeps a PCI configuration space as 256-byte arrays in a map keyed by bus, device and function,
 * and serves it to the program as part of a test machine. Tests fill it with addFunction, then
 * setBar; the program's accesses arrive through readDword and write, which share the lookup in
 * find. FakePc installs the space and itself on construction and clears both on destruction, so
 * two instances must not overlap.
 */
#include "fake_pc.h"

FakePciSpace::Config& FakePciSpace::addFunction(uint8_t bus, uint8_t dev, uint8_t fn,
                                                uint16_t vendor, uint16_t device, uint8_t baseClass,
                                                uint8_t subclass, uint16_t command,
                                                uint8_t revision) {
    Config& c = functions_[{bus, dev, fn}];
    c.fill(0);
    c[0x00] = uint8_t(vendor);
    c[0x01] = uint8_t(vendor >> 8);
    c[0x02] = uint8_t(device);
    c[0x03] = uint8_t(device >> 8);
    c[0x04] = uint8_t(command);
    c[0x05] = uint8_t(command >> 8);
    c[0x08] = revision;
    c[0x0A] = subclass;
    c[0x0B] = baseClass;
    return c;
}

void FakePciSpace::setBar(uint8_t bus, uint8_t dev, uint8_t fn, int index, uint32_t value) {
    // at() throws for a function that was not added, so addFunction has to come first.
    Config& c = functions_.at({bus, dev, fn});
    for (int i = 0; i < 4; ++i) c[0x10 + 4 * index + i] = uint8_t(value >> (8 * i));
}

FakePciSpace::Config* FakePciSpace::find(uint8_t bus, uint8_t dev, uint8_t fn) {
    auto it = functions_.find({bus, dev, fn});
    return it == functions_.end() ? nullptr : &it->second;
}

uint32_t FakePciSpace::readDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
    ++reads;
    const Config* c = find(bus, device, function);
    if (!c) return 0xFFFFFFFFu;
    // The top byte is widened before the shift because FFh moved up by 24 does not fit a signed
    // int.
    return (*c)[reg] | (*c)[reg + 1] << 8 | (*c)[reg + 2] << 16 | uint32_t((*c)[reg + 3]) << 24;
}

void FakePciSpace::write(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg, uint32_t value,
                         unsigned size) {
    Config* c = find(bus, device, function);
    if (!c) return;
    for (unsigned i = 0; i < size && reg + i < 256; ++i) (*c)[reg + i] = uint8_t(value >> (8 * i));
}

FakePc::FakePc() : Machine(std::make_unique<ManualClock>(0)) {
    pciMechanism().setSource(&pci);
    platform::setMachine(this);
}

FakePc::~FakePc() {
    pciMechanism().setSource(nullptr);
    platform::setMachine(nullptr);
}

uint64_t FakePc::readTsc() {
    // The clock moves before it is read: with nsPerTscRead 10, the first read on a new machine
    // gives tscBase + 30.
    manualClock().advanceNs(nsPerTscRead);
    return tscBase + 3 * manualClock().nowNs();
}
