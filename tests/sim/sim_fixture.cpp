/*
 * Boots a simulated PC from profile text and drives its ATA channels through port reads and
 * writes. A boot call must come first, since the port helpers act on the current machine and pc_
 * owns it. A test then issues a command, which ends with the write that starts it, and polls
 * status or moves a data block. Failed checks in these helpers are recorded without ending the
 * test, so they still return a value.
 */
#include "sim_fixture.h"

#include <chrono>
#include <memory>
#include <utility>

#include "support/sim/virtual_pc_boot.h"

namespace simtest {

// The drive section is left open at the end, so callers can append further lines or whole new
// sections.
std::string quickDrive(const std::string& extra, uint64_t sectors) {
    return "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
           "[drive primary master]\nsectors " +
           std::to_string(sectors) + "\nlatency none\n" + extra + "\n";
}

// The current machine is unset before pc_ is destroyed, so the port functions are not left with a
// dangling pointer.
void SimFixture::TearDown() {
    platform::setMachine(nullptr);
    pc_.reset();
    clock_ = nullptr;
}

void SimFixture::boot(const std::string& profileText) {
    // A second boot in one test replaces the machine, and a manual clock from the earlier one
    // would go with it.
    clock_ = nullptr;
    pc_ = bootVirtualPc(profileText);
}

void SimFixture::bootDefault() {
    clock_ = nullptr;
    pc_ = bootVirtualPc();
}

void SimFixture::bootOnManualClock(const std::string& profileText) {
    auto clock = std::make_unique<ManualClock>();
    clock->runOnReadings();
    // Taken before the move, which leaves the local pointer empty; the machine owns the clock from
    // then on.
    clock_ = clock.get();
    pc_ = bootVirtualPc(profileText, std::move(clock));
}

sim::Drive& SimFixture::drive(uint16_t base, int unit) {
    sim::Drive* d = pc_->drive(base, unit);
    EXPECT_NE(d, nullptr);
    return *d;
}

void SimFixture::issue(uint16_t base, uint8_t features, uint8_t count, uint8_t lbaLow,
                       uint8_t lbaMid, uint8_t lbaHigh, uint8_t device, uint8_t command) {
    const uint8_t bytes[7] = {features, count, lbaLow, lbaMid, lbaHigh, device, command};
    for (int i = 0; i < 7; ++i) outportb(static_cast<uint16_t>(base + 1 + i), bytes[i]);
}

// LBA 1234567h goes out as 67h, 45h, 23h and device E1h; bits above 27 are dropped. deviceBit is
// 10h for device 1.
void SimFixture::issue28(uint16_t base, uint8_t command, uint32_t lba, uint8_t count,
                         uint8_t features, uint8_t deviceBit) {
    issue(base, features, count, static_cast<uint8_t>(lba), static_cast<uint8_t>(lba >> 8),
          static_cast<uint8_t>(lba >> 16),
          static_cast<uint8_t>(0xE0 | deviceBit | ((lba >> 24) & 0x0F)), command);
}

void SimFixture::issue48(uint16_t base, uint8_t command, uint64_t lba, uint16_t count,
                         uint16_t features, uint8_t deviceBit) {
    auto out = [&](unsigned reg, uint8_t v) { outportb(static_cast<uint16_t>(base + reg), v); };
    // For LBA 300000000 (11E1A300h) register 3 gets 11h then 00h, register 4 gets 00h then A3h,
    // and register 5 gets 00h then E1h.
    out(1, static_cast<uint8_t>(features >> 8));
    out(1, static_cast<uint8_t>(features));
    out(2, static_cast<uint8_t>(count >> 8));
    out(2, static_cast<uint8_t>(count));
    out(3, static_cast<uint8_t>(lba >> 24));
    out(3, static_cast<uint8_t>(lba));
    out(4, static_cast<uint8_t>(lba >> 32));
    out(4, static_cast<uint8_t>(lba >> 8));
    out(5, static_cast<uint8_t>(lba >> 40));
    out(5, static_cast<uint8_t>(lba >> 16));
    out(6, static_cast<uint8_t>(0xE0 | deviceBit));
    out(7, command);
}

// The limit runs on host time, so it also ends a wait when machine time is frozen.
uint8_t SimFixture::waitReady(uint16_t base, unsigned hostMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(hostMs);
    uint8_t s;
    while ((s = status(base)) & 0x80) {
        if (std::chrono::steady_clock::now() > until) {
            ADD_FAILURE() << "drive at " << std::hex << base << " still busy";
            return s;
        }
    }
    return s;
}

std::vector<uint8_t> SimFixture::statusSequence(uint16_t base, unsigned hostMs) {
    std::vector<uint8_t> seen;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(hostMs);
    for (;;) {
        uint8_t s = status(base);
        // Only consecutive repeats are folded: 80h, 80h, D0h, 80h, 50h gives 80h, D0h, 80h, 50h.
        if (seen.empty() || seen.back() != s) seen.push_back(s);
        if (!(s & 0x80)) return seen;
        if (std::chrono::steady_clock::now() > until) {
            ADD_FAILURE() << "drive still busy";
            return seen;
        }
    }
}

std::vector<uint8_t> SimFixture::readBlock(uint16_t base) {
    std::vector<uint8_t> block(512);
    uint8_t s = waitReady(base);
    EXPECT_TRUE(s & 0x08) << "no DRQ, status " << std::hex << int(s);
    for (int i = 0; i < 256; ++i) {
        uint16_t w = inport(base);
        block[2 * i] = static_cast<uint8_t>(w);
        block[2 * i + 1] = static_cast<uint8_t>(w >> 8);
    }
    return block;
}

// data must hold at least 512 bytes; the low byte of each word comes first.
void SimFixture::writeBlock(const std::vector<uint8_t>& data, uint16_t base) {
    uint8_t s = waitReady(base);
    EXPECT_TRUE(s & 0x08) << "no DRQ, status " << std::hex << int(s);
    for (int i = 0; i < 256; ++i)
        outport(base, static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
}

uint32_t SimFixture::lba28(uint16_t base) {
    return inportb(static_cast<uint16_t>(base + 3)) |
           (inportb(static_cast<uint16_t>(base + 4)) << 8) |
           (inportb(static_cast<uint16_t>(base + 5)) << 16) |
           ((inportb(static_cast<uint16_t>(base + 6)) & 0x0F) << 24);
}

}  // namespace simtest
