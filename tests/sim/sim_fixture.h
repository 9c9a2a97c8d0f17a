// A virtual PC made from profile text and set as the current machine, with the register-level
// helpers the tests drive it with. Everything goes through the port functions of pc.h, as the
// program does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "sim/virtual_pc.h"
#include "support/manual_clock.h"

namespace simtest {

// On the manual clock a poll sees a wait end this soon after the machine time it takes (the
// reads over the last stretch before the end, a reading step each), however busy the host.
constexpr uint64_t kSeenWithinNs = 100'000;

// One primary-channel drive without latency; `extra` lines are added to its section.
std::string quickDrive(const std::string& extra = "", uint64_t sectors = 1000000);

class SimFixture : public ::testing::Test {
  protected:
    void TearDown() override;

    // Builds the machine (the test fails when the profile is bad).
    void boot(const std::string& profileText);
    void bootDefault();
    // The same machine on a clock that moves only with the readings and rests of the code that
    // polls it, and with the sleeps and moves of the test (support/manual_clock.h): for a test
    // whose point is the order of events or a duration in machine time, which a busy host must
    // not change. freezeTime and fastForward change nothing there. An empty text is the
    // built-in machine.
    void bootOnManualClock(const std::string& profileText);
    ManualClock& clock() { return *clock_; }
    sim::VirtualPc& pc() { return *pc_; }
    sim::Drive& drive(uint16_t base = 0x1F0, int unit = 0);

    // Machine time nearly stands still / runs a million times faster than the host's.
    void freezeTime() { pc_->setTimeScale(1e-6); }
    void fastForward() { pc_->setTimeScale(1e6); }

    // Writes features .. command (the seven bytes of a command block) to base+1 .. base+7.
    void issue(uint16_t base, uint8_t features, uint8_t count, uint8_t lbaLow, uint8_t lbaMid,
               uint8_t lbaHigh, uint8_t device, uint8_t command);
    void issue28(uint16_t base, uint8_t command, uint32_t lba, uint8_t count, uint8_t features = 0,
                 uint8_t deviceBit = 0);
    // The 48-bit sequence: each register written twice, high byte first.
    void issue48(uint16_t base, uint8_t command, uint64_t lba, uint16_t count,
                 uint16_t features = 0, uint8_t deviceBit = 0);
    // Polls the status register until BSY clears (fails the test after `hostMs`); the status.
    uint8_t waitReady(uint16_t base = 0x1F0, unsigned hostMs = 30000);
    // The distinct status values polling sees until BSY clears, in order.
    std::vector<uint8_t> statusSequence(uint16_t base = 0x1F0, unsigned hostMs = 30000);
    // Reads one 512-byte block with 16-bit accesses (after waiting for DRQ).
    std::vector<uint8_t> readBlock(uint16_t base = 0x1F0);
    void writeBlock(const std::vector<uint8_t>& data, uint16_t base = 0x1F0);
    uint8_t status(uint16_t base = 0x1F0) { return inportb(static_cast<uint16_t>(base + 7)); }
    uint8_t error(uint16_t base = 0x1F0) { return inportb(static_cast<uint16_t>(base + 1)); }
    uint32_t lba28(uint16_t base = 0x1F0);

    std::unique_ptr<sim::VirtualPc> pc_;
    ManualClock* clock_ = nullptr;  // the machine's, when booted on a manual clock
};

// Word n of a 512-byte IDENTIFY block.
inline uint16_t word(const std::vector<uint8_t>& block, unsigned n) {
    return static_cast<uint16_t>(block[2 * n] | (block[2 * n + 1] << 8));
}

}  // namespace simtest
