// The drive configuration's surroundings without a screen: a virtual PC with a 28-bit drive
// (primary master), a 48-bit drive (secondary master) and one on the secondary slave, an ICH5 IDE
// function with working timing registers, a recorder on the ports of the channel in use, the
// reports kept for the test, and the BSY dialog answering "abandon".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "services/report.h"
#include "sim/virtual_pc.h"
#include "support/program/port_recorder.h"

struct Report {
    ReportKind kind;
    std::string text;  // UTF-8
};

class DriveCfgTest : public ::testing::Test {
  public:
    static std::vector<Report>& reports();

  protected:
    static constexpr uint16_t kPrimary = 0x1F0, kPrimaryControl = 0x3F6;
    static constexpr uint16_t kSecondary = 0x170, kSecondaryControl = 0x376;

    void SetUp() override;
    void TearDown() override;

    // The same machine again, fresh, on a clock that moves only with the program's readings and
    // rests (support/manual_clock.h): for a test whose point is the order of events (a wait that
    // runs out, the time an erase window shows), which a busy host must not change. The first
    // thing such a test does; the channel in use stays.
    void bootOnManualClock();

    // The machine's profile; a test class may give another.
    virtual std::string profileText() const;

    // Makes (base, unit) the current channel and device and records its ports.
    void use(uint16_t base, int unit = 0);
    sim::Drive& drive() { return *pc_->drive(base_, unit_); }

    // The command-register writes seen so far, in order.
    std::vector<uint8_t> commandsSent() const;
    // The seven register bytes written just before the command `opcode` (its `nth` issue), as
    // the drive took them: features, count, LBA low, mid, high, device/head, command.
    std::vector<uint8_t> blockOf(uint8_t opcode, int nth = 0) const;
    // Every byte written to register base+`offset` so far.
    std::vector<uint8_t> writesTo(uint16_t offset) const;

    // The texts reported so far (UTF-8), in order.
    std::vector<std::string> reportTexts() const;

    std::unique_ptr<sim::VirtualPc> pc_;
    std::unique_ptr<PortRecorder> ports_;
    uint16_t base_ = kPrimary;
    int unit_ = 0;

  private:
    void boot(std::unique_ptr<platform::Clock> clock);
};
