// The surface tests' command code against a virtual PC without a screen: one drive on the
// primary channel (no latency unless a test asks for it), a fast machine clock, the program's
// globals fresh, XMS ready, and the reports of the code kept for the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ata/drive_handle.h"
#include "ata/tsc_stopwatch.h"
#include "services/report.h"
#include "sim/virtual_pc.h"
#include "support/manual_clock.h"
#include "support/program/program_state.h"
#include "support/program/virtual_pc_boot.h"
#include "text/cp866.h"
#include "xms/xms_block.h"

struct Told {
    ReportKind kind;
    std::string text;  // UTF-8
};

class SurfaceTest : public ::testing::Test {
  protected:
    static constexpr uint16_t kBase = 0x1F0, kControl = 0x3F6;

    void TearDown() override {
        setReportSink(nullptr);
        xmsReleaseAll();
        platform::setMachine(nullptr);
        pc_.reset();
    }

    // A drive of `sectors` with the profile lines `extra`; the BSY limit is one second of
    // machine time, which the time scale makes short.
    void boot(const std::string& extra, uint64_t sectors = 1000000, bool lba48 = false,
              bool latency = false) {
        clock_ = nullptr;
        bootOn(nullptr, extra, sectors, lba48, latency);
    }
    // The same drive on a machine clock that moves only with the program's readings and rests
    // (support/manual_clock.h): for a test whose point is the order of events, which a busy host
    // must not change. The clock stays reachable through clock().
    void bootOnManualClock(const std::string& extra, uint64_t sectors = 1000000, bool lba48 = false,
                           bool latency = false) {
        auto clock = std::make_unique<ManualClock>();
        clock->runOnReadings();
        clock_ = clock.get();
        bootOn(std::move(clock), extra, sectors, lba48, latency);
    }
    ManualClock& clock() { return *clock_; }

    void bootOn(std::unique_ptr<platform::Clock> clock, const std::string& extra, uint64_t sectors,
                bool lba48, bool latency) {
        resetProgramState(kBase, kControl, 1);
        std::string profile =
            "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
            "[drive primary master]\nsectors " +
            std::to_string(sectors) + "\n" + (lba48 ? "lba48 yes\n" : "") +
            (latency ? "" : "latency none\n") + extra + "\n";
        pc_ = bootVirtualPc(profile, std::move(clock));
        ASSERT_TRUE(pc_);
        pc_->setTimeScale(200.0);  // a scaled clock's; a manual one keeps its own pace
        useChannel(kBase, kControl);
        tscCalibrate();  // the millisecond limits of the passes count on it
        xmsInitRegistry();
        reports().clear();
        setReportSink([](ReportKind kind, const char* text) {
            reports().push_back({kind, cp866ToUtf8(text)});
        });
    }

    sim::Drive& drive() { return *pc_->drive(kBase, 0); }
    // The program's current handle, on the booted drive's channel.
    static DriveHandle& handle() { return currentDrive(); }

    std::vector<uint8_t> sector(uint64_t lba) {
        std::vector<uint8_t> s(512);
        drive().medium().read(lba, s.data());
        return s;
    }
    void putSector(uint64_t lba, uint8_t fill) {
        std::vector<uint8_t> s(512, fill);
        drive().medium().write(lba, s.data());
    }
    static uint32_t le32(const std::vector<uint8_t>& s, size_t at = 0) {
        return s[at] | s[at + 1] << 8 | s[at + 2] << 16 | static_cast<uint32_t>(s[at + 3]) << 24;
    }

    static std::vector<Told>& reports() {
        static std::vector<Told> told;
        return told;
    }

    std::unique_ptr<sim::VirtualPc> pc_;
    ManualClock* clock_ = nullptr;  // the machine's, when booted on a manual clock
};

// An observer's `tell` that keeps the reports like the installed sink.
template <class Observer>
class Recording : public Observer {
  public:
    void tell(ReportKind kind, const char* text) override {
        told.push_back({kind, cp866ToUtf8(text)});
    }
    bool stopRequested() override { return stopAfter >= 0 && ++polls > stopAfter; }
    std::vector<Told> told;
    int stopAfter = -1;  // polls answered "go on" before the stop; -1: never
    int polls = 0;
};
