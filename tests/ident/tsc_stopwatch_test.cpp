// The millisecond stopwatch and its wait, on a PC whose counter runs at 3 GHz.
#include <gtest/gtest.h>

#include <cmath>

#include "ata/ata_wait.h"
#include "ata/drive_handle.h"
#include "ata/tsc_stopwatch.h"
#include "fake_pc.h"

namespace {

constexpr uint64_t kMs = 1'000'000;  // nanoseconds

struct StopwatchTest : ::testing::Test {
    FakePc pc;
    void SetUp() override { tscPer500ms = 0; }
};

TEST_F(StopwatchTest, ReadsTheCounterInUnitsOfSixteenClocks) {
    pc.tscBase = 0x0000'0123'4567'89A0ull;
    EXPECT_EQ(tscRead(), 0x3456789Au);  // shifted by 4, low 32 bits
}

TEST_F(StopwatchTest, CalibrationCountsTheUnitsOfHalfASecond) {
    tscCalibrate();
    EXPECT_EQ(pc.manualClock().nowNs(), 500 * kMs);  // it delayed half a second
    EXPECT_EQ(tscPer500ms, 3'000'000'000ull / 2 / 16);
}

// Calibrated without holding the program: begun at start-up, completed by an idle call once half
// a second has passed (however late), or by the first start of the stopwatch, which waits for
// what is left of the half second.
TEST_F(StopwatchTest, CalibrationInTheBackground) {
    struct Case {
        const char* what;
        uint64_t idleAfterNs;  // 0: no idle call, the stopwatch is started at `startAtNs`
        uint64_t startAtNs;
        uint64_t clockAfterNs;  // where the machine's clock stands when it is complete
    };
    const Case cases[] = {
        {"idle after exactly half a second", 500 * kMs, 0, 500 * kMs},
        {"idle long after (past the 32-bit window)", 40'000 * kMs, 0, 40'000 * kMs},
        {"stopwatch started early waits for the rest", 0, 120 * kMs, 500 * kMs},
        {"stopwatch started late does not wait", 0, 900 * kMs, 900 * kMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tscPer500ms = 0;
        const uint64_t begin = pc.manualClock().nowNs();
        tscCalibrateBegin();
        EXPECT_EQ(pc.manualClock().nowNs(), begin);  // nothing waited
        EXPECT_TRUE(tscCalibrationPending());
        if (c.idleAfterNs != 0) {
            pc.manualClock().advanceNs(500 * kMs - 1);
            tscCalibrateIdle();
            EXPECT_TRUE(tscCalibrationPending());  // not yet half a second
            pc.manualClock().advanceNs(c.idleAfterNs - (500 * kMs - 1));
            tscCalibrateIdle();
        } else {
            pc.manualClock().advanceNs(c.startAtNs);
            tscStart();
        }
        EXPECT_FALSE(tscCalibrationPending());
        EXPECT_EQ(pc.manualClock().nowNs() - begin, c.clockAfterNs);
        EXPECT_EQ(tscPer500ms, 3'000'000'000ull / 2 / 16);
    }
}

TEST_F(StopwatchTest, ElapsedTimeGrowsFromTheSameStart) {
    tscCalibrate();
    tscStart();
    pc.manualClock().advanceNs(250 * kMs);
    EXPECT_NEAR(tscElapsedMs(), 250.0, 0.001);
    pc.manualClock().advanceNs(1250 * kMs);
    EXPECT_NEAR(tscElapsedMs(), 1500.0, 0.001);
    tscStart();  // a new start forgets the old one
    pc.manualClock().advanceNs(10 * kMs);
    EXPECT_NEAR(tscElapsedMs(), 10.0, 0.001);
}

TEST_F(StopwatchTest, AWrapOfTheWindowStillGivesTheTrueTime) {
    tscCalibrate();
    // The shifted reading stands 100 ms short of 2^32 at the start.
    const uint64_t unitsPerMs = 3'000'000 / 16;
    const uint64_t start = (uint64_t{1} << 32) - 100 * unitsPerMs;
    pc.tscBase = (start << 4) - 3 * pc.manualClock().nowNs();
    tscStart();
    EXPECT_EQ(tscStartValue, double(start));
    pc.manualClock().advanceNs(300 * kMs);
    EXPECT_LT(tscRead(), tscStartValue);  // the window wrapped
    EXPECT_NEAR(tscElapsedMs(), 300.0, 0.01);
}

TEST_F(StopwatchTest, AnUncalibratedStopwatchNeverDividesByZero) {
    tscStart();
    pc.manualClock().advanceNs(1);  // 3 clocks: no whole unit yet
    EXPECT_EQ(tscElapsedMs(), 0.0);
    pc.manualClock().advanceNs(16);
    const double ms = tscElapsedMs();
    EXPECT_TRUE(std::isfinite(ms));
    EXPECT_GE(ms, 500.0);  // each unit counts as 500 ms: limits run out rather than never
}

struct WaitTest : StopwatchTest {
    FixedPort status;
    void SetUp() override {
        StopwatchTest::SetUp();
        currentDrive().ports().base = 0x1F0;
        currentDrive().ports().derivePorts();
        pc.bus().attach(0x1F7, 1, &status);
        pc.nsPerTscRead = 100'000;  // each poll takes 0.1 ms
        tscCalibrate();
    }
    void TearDown() override { pc.bus().detach(0x1F7, 1); }
};

TEST_F(WaitTest, ReturnsZeroOnceBsyIsClear) {
    status.value = 0x50;
    EXPECT_EQ(ataWaitNotBusyMs(100.0), 0);
    EXPECT_EQ(status.reads, 1);
}

TEST_F(WaitTest, ReturnsOneWhenTheDriveStaysBusyPastTheLimit) {
    status.value = 0xD0;
    EXPECT_EQ(ataWaitNotBusyMs(20.0), 1);
    EXPECT_NEAR(tscElapsedMs(), 20.0, 0.5);
}

TEST_F(WaitTest, ALimitOfZeroDoesNotLookAtTheDrive) {
    status.value = 0x50;
    EXPECT_EQ(ataWaitNotBusyMs(0.0), 1);
    EXPECT_EQ(status.reads, 0);
}

TEST_F(WaitTest, ABusyDriveAcrossTheWrapStillTimesOut) {
    status.value = 0x80;
    const uint64_t unitsPerMs = 3'000'000 / 16;
    const uint64_t start = (uint64_t{1} << 32) - 5 * unitsPerMs;
    pc.tscBase = (start << 4) - 3 * pc.manualClock().nowNs();
    const uint64_t before = pc.manualClock().nowNs();
    EXPECT_EQ(ataWaitNotBusyMs(50.0), 1);
    const double waitedMs = double(pc.manualClock().nowNs() - before) / kMs;
    EXPECT_NEAR(waitedMs, 50.0, 0.5);
}

// Busy for a given number of status reads, then ready: a wait that misses its limit ends with 0
// instead of spinning for ever.
class BusyForReads final : public platform::IoDevice {
  public:
    explicit BusyForReads(int busyReads) : busyReads_(busyReads) {}
    uint8_t in8(uint16_t) override { return ++reads <= busyReads_ ? 0x80 : 0x50; }
    void out8(uint16_t, uint8_t) override {}
    int reads = 0;

  private:
    int busyReads_;
};

TEST_F(WaitTest, ALimitLongerThanTheWindowStillRunsOut) {
    // At 3 GHz the 32-bit window of the shifted counter spans about 22.9 s.
    const double windowMs = 4294967296.0 * 16 / 3e6;
    ASSERT_LT(windowMs, 30000.0);
    pc.bus().detach(0x1F7, 1);
    BusyForReads drive(10'000);  // busy for 100 s of polls
    pc.bus().attach(0x1F7, 1, &drive);
    pc.nsPerTscRead = 10 * kMs;  // each poll takes 10 ms
    const uint64_t before = pc.manualClock().nowNs();
    EXPECT_EQ(ataWaitNotBusyMs(30000.0), 1);
    const double waitedMs = double(pc.manualClock().nowNs() - before) / kMs;
    EXPECT_NEAR(waitedMs, 30000.0, 20.0);
    EXPECT_LT(drive.reads, 10'000);
    pc.bus().detach(0x1F7, 1);
    pc.bus().attach(0x1F7, 1, &status);  // for TearDown
}

}  // namespace
