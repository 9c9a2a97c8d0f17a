// The command code of SMART on the virtual PC without a screen: the program's globals as a fresh
// start leaves them (channel on the primary master, BSY time-out 1 s, no BSY dialog: a wait past
// it is abandoned), the drive of smartDiskProfile, its commands and the reports recorded. The
// machine runs on a scaled real-time clock, or on a manual one for a test whose point is the
// order of events (a wait that runs out, the time a command takes).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/machine.h"
#include "sim/virtual_pc.h"
#include "smart_machine.h"
#include "support/manual_clock.h"
#include "support/program/program_state.h"
#include "support/program/virtual_pc_boot.h"

class SmartCommandTest : public ::testing::Test {
  protected:
    static constexpr uint16_t kBase = 0x1F0, kControl = 0x3F6;

    // Machine time runs `timeScale` times faster, so a BSY time-out passes in a millisecond.
    void boot(const std::string& driveLines = "", double timeScale = 1000.0) {
        bootProfile(smartDiskProfile(driveLines), timeScale);
    }
    void bootProfile(const std::string& profile, double timeScale = 1000.0) {
        bootOn(nullptr, profile, timeScale);
    }
    // The same drive on a machine clock that moves only with the program's readings and rests
    // (support/manual_clock.h): a BSY time-out runs out after exactly its machine time, however
    // slowly the host runs the test.
    void bootOnManualClock(const std::string& driveLines = "") {
        auto clock = std::make_unique<ManualClock>();
        clock->runOnReadings();
        bootOn(std::move(clock), smartDiskProfile(driveLines), 1.0);
    }

    void bootOn(std::unique_ptr<platform::Clock> clock, const std::string& profile,
                double timeScale) {
        recorder_.reset();
        resetProgramState(kBase, kControl, 1);  // removes every report sink
        reports_.install();
        pc_ = bootVirtualPc(profile, std::move(clock));
        ASSERT_TRUE(pc_);
        pc_->setTimeScale(timeScale);  // a scaled clock's; a manual one keeps its own pace
        recorder_ = std::make_unique<CommandRecorder>(pc_->bus(), drive(), kBase);
    }
    void TearDown() override {
        recorder_.reset();
        platform::setMachine(nullptr);
        pc_.reset();
        resetProgramState();
    }

    sim::Drive& drive(int unit = 0) { return *pc_->drive(kBase, unit); }
    CommandRecorder& commands() { return *recorder_; }

    std::unique_ptr<sim::VirtualPc> pc_;
    std::unique_ptr<CommandRecorder> recorder_;
    ReportRecorder reports_;
};
