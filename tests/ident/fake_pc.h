// A small PC for the unit tests of the PCI and stopwatch code: a clock that moves only when
// told (or when the program delays), a time-stamp counter that runs with it at 3 GHz from a
// chosen start, a PCI configuration space made of plain byte arrays, and a status port whose
// value the test sets. Installed as the current machine for the test's lifetime.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "platform/machine.h"
#include "support/manual_clock.h"

class FakePciSpace final : public platform::PciConfigSource {
  public:
    using Config = std::array<uint8_t, 256>;
    // A function with the given ids, class and command register; BARs set separately.
    Config& addFunction(uint8_t bus, uint8_t dev, uint8_t fn, uint16_t vendor, uint16_t device,
                        uint8_t baseClass, uint8_t subclass, uint16_t command = 0x0001,
                        uint8_t revision = 0);
    void setBar(uint8_t bus, uint8_t dev, uint8_t fn, int index, uint32_t value);
    Config* find(uint8_t bus, uint8_t dev, uint8_t fn);

    uint32_t readDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) override;
    void write(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg, uint32_t value,
               unsigned size) override;

    int reads = 0;

  private:
    std::map<std::tuple<int, int, int>, Config> functions_;
};

// One register port whose reads give `value` (the status register of a channel).
class FixedPort final : public platform::IoDevice {
  public:
    uint8_t in8(uint16_t) override {
        ++reads;
        return value;
    }
    void out8(uint16_t, uint8_t) override {}
    uint8_t value = 0;
    int reads = 0;
};

// Eight task-file registers that keep what is written to them (the status register reads 50h,
// a ready drive), so the tests see what the program left in the device/head register.
class RegisterBlock final : public platform::IoDevice {
  public:
    explicit RegisterBlock(uint16_t base) : base_(base) { reg.fill(0); }
    uint8_t in8(uint16_t port) override {
        return port == base_ + 7 ? 0x50 : reg[(port - base_) & 7];
    }
    void out8(uint16_t port, uint8_t value) override { reg[(port - base_) & 7] = value; }
    std::array<uint8_t, 8> reg;

  private:
    uint16_t base_;
};

class FakePc final : public platform::Machine {
  public:
    FakePc();
    ~FakePc() override;
    const char* name() const override { return "test PC"; }
    uint64_t readTsc() override;
    std::string openAtaChannel(uint16_t, uint16_t) override { return {}; }

    ManualClock& manualClock() { return static_cast<ManualClock&>(clock()); }
    FakePciSpace pci;
    // The counter reads tscBase + 3 clocks per nanosecond of machine time.
    uint64_t tscBase = 0;
    // Machine time that passes on every counter read (a busy loop takes time).
    uint64_t nsPerTscRead = 0;
};
