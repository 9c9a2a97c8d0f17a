// The speed graph's command code against a virtual drive: the scale and its labels, the record,
// the 256-sector read, the fast timer and the DOS time, the reference speed (across midnight, in
// a small range, from a silent drive), and the plot loop's points and colours with injected
// faults.
#include <algorithm>
#include <ctime>
#include <deque>

#include "ata/ata_registers.h"
#include "ata/ata_wait.h"
#include "ata/bsy_wait_prompt.h"
#include "ata/drive_handle.h"
#include "ata/key_poll_gate.h"
#include "ata/status_refresh.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "surface/speed_graph_params.h"
#include "surface/speed_graph_scale.h"
#include "surface/speed_graph_scan.h"
#include "surface/speed_graph_timer.h"
#include "surface/surface_wait.h"
#include "surface_fixture.h"

namespace {

constexpr double kFastHz = 1193181.666 / 0x2000;

// A keyboard that has a key only once the graph has drawn `quietPoints` of `points`; it counts
// how often it was asked.
class KeyAfterPoints final : public platform::KeySource {
  public:
    KeyAfterPoints(const std::vector<GraphPoint>& points, size_t quietPoints,
                   std::deque<int> keys = {'q'})
        : points_(points), quiet_(quietPoints), keys_(std::move(keys)) {
        previous_ = platform::keySource();
        platform::setKeySource(this);
    }
    ~KeyAfterPoints() override { platform::setKeySource(previous_); }
    bool keyWaiting() override {
        ++polls;
        return points_.size() >= quiet_ && !keys_.empty();
    }
    int readKey() override {
        if (keys_.empty()) return -1;
        const int k = keys_.front();
        keys_.pop_front();
        return k;
    }
    size_t left() const { return keys_.size(); }
    int polls = 0;

  private:
    const std::vector<GraphPoint>& points_;
    size_t quiet_;
    std::deque<int> keys_;
    platform::KeySource* previous_;
};

int bsyPrompts = 0;
BsyWaitChoice countBsyPrompt(unsigned, DriveWaitFor) {
    ++bsyPrompts;
    return BsyWaitChoice::kAbandon;
}

class SpeedGraphTest : public SurfaceTest {
  protected:
    void SetUp() override {
        bsyPrompts = 0;
        previousPrompt_ = setBsyWaitPrompt(countBsyPrompt);
    }
    void TearDown() override {
        setBsyWaitPrompt(previousPrompt_);
        SurfaceTest::TearDown();
    }

    // Whatever the graph did, the BSY dialog (invisible under the graphics screen) never came.
    void expectNoBsyDialog() { EXPECT_EQ(bsyPrompts, 0); }

    struct Points final : SpeedGraphObserver {
        void begin(int x, int y) override {
            startX = x;
            startY = y;
        }
        void point(const GraphPoint& p) override { points.push_back(p); }
        int startX = -1, startY = -1;
        std::vector<GraphPoint> points;
        const GraphPoint* at(uint64_t lba) const {
            for (const GraphPoint& p : points)
                if (p.lba == lba) return &p;
            return nullptr;
        }
    };

    // A plot over `run` at the fast timer rate.
    PlotEnd plot(const GraphRun& run, const GraphScale& scale, Points& points) {
        speedUpSystemTimer();
        const PlotEnd end = plotSpeedGraph(handle(), run, scale, points);
        restoreSystemTimer();
        return end;
    }

    BsyWaitPrompt previousPrompt_ = nullptr;
};

TEST_F(SpeedGraphTest, ScaleCasesGiveSectorsPerColumnAndKilobytesPerRow) {
    struct Case {
        uint64_t end;
        uint32_t refSpeed;
        uint64_t spp;
        uint32_t kbpp;
        int32_t top;
    } cases[] = {
        {1000000, 40960, 1792, 128, 61440},  // 1000000 / 589 = 1697, rounded up to 256s
        {100000, 40960, 256, 128, 61440},    // below 256: 256
        {589 * 256, 0, 256, 1, 0},           // no reference speed: still a scale to divide by
        {0, 200, 256, 1, 300},               // top below one KB/s per row: 1
        {1ull << 33, 100000, 14584064, 313, 150000},  // 8589934592 / 589, rounded up
    };
    for (const Case& c : cases) {
        const GraphScale s = graphScale(c.end, c.refSpeed);
        EXPECT_EQ(s.spp, c.spp) << c.end;
        EXPECT_EQ(s.spp % 256, 0u) << c.end;
        EXPECT_EQ(s.kbpp, c.kbpp) << c.end;
        EXPECT_EQ(s.top, c.top) << c.end;
        // The end of the range falls at column 589 or before, 48-bit ends too.
        EXPECT_LE(graphColumn(c.end, s), 589) << c.end;
    }
    // A measured speed too high for a signed top is held where its top still fits.
    const GraphScale fast = graphScale(1000000, UINT32_MAX);
    EXPECT_GT(fast.top, 0);
    EXPECT_EQ(fast.kbpp, static_cast<uint32_t>(fast.top) / 479);
}

TEST_F(SpeedGraphTest, AxisLabelsReadMegabytesAndKilobytesPerSecond) {
    const GraphScale s = graphScale(1000000, 40960);
    const std::vector<GraphLabel> speed = speedAxisLabels(s);
    ASSERT_EQ(speed.size(), 9u);  // rows 46, 92, ... 414
    EXPECT_EQ(speed[0].text, " 5888");
    EXPECT_EQ(speed[1].text, "11776");
    EXPECT_EQ(speed[8].text, "52992");
    EXPECT_EQ(speed[0].x, 589);
    EXPECT_EQ(speed[0].y, 479 - 46 + 10);
    EXPECT_EQ(speed[8].y, 479 - 414 + 10);

    const std::vector<GraphLabel> lba = lbaAxisLabels(s);
    ASSERT_EQ(lba.size(), 9u);      // columns 63, 126, ... 567
    EXPECT_EQ(lba[0].text, "55");   // 1792 × 63 sectors = 55 MB
    EXPECT_EQ(lba[8].text, "496");  // 1792 × 567 >> 11
    EXPECT_EQ(lba[0].x, 13);
    EXPECT_EQ(lba[0].y, 464);

    // A drive of 2^33 sectors: the megabytes go past what 32 bits of sectors would give.
    const std::vector<GraphLabel> big = lbaAxisLabels(graphScale(1ull << 33, 100000));
    EXPECT_EQ(big[8].text, std::to_string((14584064ull * 567) >> 11));
}

TEST_F(SpeedGraphTest, RecordFillsAndTakesTheRangeAndTheSpeed) {
    GraphParams p{};
    fillGraphParams(p, 78165360);
    EXPECT_STREQ(p.startText, "0");
    EXPECT_STREQ(p.endText, "78165360");
    EXPECT_EQ(std::string(p.maxSpeedText, 3), "  0");
    EXPECT_EQ(+p.autoSpeed, 1);
    EXPECT_EQ(+p.lba48, 0);
    EXPECT_EQ(+p.readMode, 0);

    struct Case {
        const char* start;
        const char* end;
        const char* speed;
        uint16_t autoSpeed;
        uint64_t wantStart, wantEnd;
        bool wantAuto;
        uint32_t wantRef;
    } cases[] = {
        {"1000", "5000", "  0", 1, 768, 4864, true, 0},
        {"0", "1000000", " 40", 0, 0, 999936, false, 40960},
        {"0", "1000000", "  0", 0, 0, 999936, true, 0},  // a typed 0 is measured
        {"0x100", "281474976710655", "9999", 0, 256, 281474976710400, false, 9999 * 1024},
    };
    for (const Case& c : cases) {
        fillGraphParams(p, 0);
        std::snprintf(p.startText, sizeof p.startText, "%s", c.start);
        std::snprintf(p.endText, sizeof p.endText, "%s", c.end);
        std::snprintf(p.maxSpeedText, sizeof p.maxSpeedText, "%s", c.speed);
        p.autoSpeed = c.autoSpeed;
        p.readMode = 1;
        GraphRun run;
        takeGraphParams(p, run);
        EXPECT_EQ(run.start, c.wantStart) << c.start;
        EXPECT_EQ(run.end, c.wantEnd) << c.end;
        EXPECT_EQ(run.autoSpeed, c.wantAuto) << c.speed;
        EXPECT_EQ(run.refSpeed, c.wantRef) << c.speed;
        EXPECT_TRUE(run.readMode);
    }
}

TEST_F(SpeedGraphTest, ReadBlock256ReadsWholeBlocksAndFailsOnErrorsAndSilence) {
    // 2^28 + 4096 sectors: the blocks from 2^28 on need READ SECTORS EXT; a 28-bit read there
    // would land at a truncated address near 0, where nothing is wrong.
    const uint64_t high = kLba28Limit;
    bootOnManualClock("defect unc 700\ndefect unc " + std::to_string(high + 10), high + 4096, true);
    EXPECT_EQ(readBlock256(handle(), 0), 1);
    EXPECT_EQ(readBlock256(handle(), 512), 0);  // UNC at 700, part way through the block
    EXPECT_EQ(readBlock256(handle(), 768), 1);
    EXPECT_EQ(readBlock256(handle(), high), 0);
    EXPECT_EQ(readBlock256(handle(), high + 256), 1);
    EXPECT_EQ(readBlock256(handle(), high + 8192), 0);  // beyond the drive: IDNF
    expectNoBsyDialog();

    struct Case {
        const char* fault;
        uint32_t ticks;  // this long: its own 100-tick limit, not the BSY time
    } cases[] = {{"fault busy command 20", 100}, {"fault no-drq command 20", 0}};
    for (const Case& c : cases) {
        bootOnManualClock(c.fault, 100000);
        speedUpSystemTimer();
        const TickTimer t;
        EXPECT_EQ(readBlock256(handle(), 0), 0) << c.fault;
        EXPECT_EQ(t.elapsed(), c.ticks) << c.fault;
        restoreSystemTimer();
        expectNoBsyDialog();
    }
}

TEST_F(SpeedGraphTest, VerifyBeyondTheReachOf28BitsGoesAs48BitCommand) {
    const uint64_t high = kLba28Limit;
    boot("defect unc " + std::to_string(high + 5), high + 4096, true);
    GraphRun run;  // the 48-bit check box off
    graphCommand(handle(), run, high);
    ASSERT_EQ(ataWaitNotBusyTicks(100), 0);
    EXPECT_TRUE(inportb(currentDrive().ports().statusPort) & ata_status::kErr);
    graphCommand(handle(), run, 0);
    ASSERT_EQ(ataWaitNotBusyTicks(100), 0);
    EXPECT_FALSE(inportb(currentDrive().ports().statusPort) & ata_status::kErr);
}

TEST_F(SpeedGraphTest, TimerRunsEightTimesFasterAndTheDosTimeComesBackFromTheClock) {
    bootOnManualClock("", 100000);
    platform::Machine& m = platform::machine();
    const uint32_t before = biosTicks();
    speedUpSystemTimer();
    // The count goes on from where it was: only its pace changes.
    EXPECT_EQ(ticksSince(before), 0u);
    EXPECT_EQ(m.pit().channel0Divisor(), 0x2000u);
    EXPECT_NEAR(m.biosClock().rate(), kFastHz, 0.01);
    restoreSystemTimer();
    EXPECT_EQ(m.pit().channel0Divisor(), 65536u);
    EXPECT_NEAR(m.biosClock().rate(), kFastHz / 8, 0.01);

    // The real-time clock three hours ahead of the host; the DOS time follows it, the host's
    // own clock does not move.
    m.biosClock().setRtcOffsetSeconds(3 * 3600);
    m.biosClock().setTicks(0);
    statusFreeze = 1;
    const std::time_t hostBefore = std::time(nullptr);
    restoreDosTime();
    const std::time_t hostAfter = std::time(nullptr);
    EXPECT_EQ(statusFreeze, 0);
    EXPECT_LE(hostAfter - hostBefore, 1);
    EXPECT_GE(hostAfter, hostBefore);

    const std::time_t ahead = hostAfter + 3 * 3600;
    std::tm want{};
    localtime_r(&ahead, &want);
    int hour, minute, second, hundredths;
    m.biosClock().dosTime(hour, minute, second, hundredths);
    const int got = (hour * 60 + minute) * 60 + second;
    const int expected = (want.tm_hour * 60 + want.tm_min) * 60 + want.tm_sec;
    const int diff = std::abs(got - expected);
    EXPECT_TRUE(diff <= 2 || diff >= 86400 - 2) << got << " vs " << expected;
}

class ReferenceSpeedTest : public SpeedGraphTest {
  protected:
    // 40 MB/s everywhere: 39062 KB/s of 1024 bytes, a little less for the command overhead.
    static constexpr double kDriveKbps = 40e6 / 1024;

    uint32_t measure(GraphRun& run) {
        const uint64_t commandsBefore = drive().commandsExecuted();
        const uint64_t before = platform::machine().clock().nowNs();
        speedUpSystemTimer();
        const int ok = measureReferenceSpeed(handle(), run);
        restoreSystemTimer();
        EXPECT_EQ(ok, 1);
        const double seconds =
            static_cast<double>(platform::machine().clock().nowNs() - before) / 1e9;
        // Every command covers 256 sectors: 128 KB.
        movedKbps = static_cast<double>(drive().commandsExecuted() - commandsBefore) * 128.0 /
                    std::max(seconds, 1e-9);
        return run.refSpeed;
    }
    // What the drive actually moved per second of machine time while it was measured. The
    // program's own reads of the data lower it: the drive waits idle for the next command
    // meanwhile. The measurement must find this.
    double movedKbps = 0;
};

TEST_F(ReferenceSpeedTest, MeasuresTheDriveAcrossMidnightAndWithinASmallRange) {
    struct Case {
        const char* what;
        uint64_t sectors, end;
        bool nearMidnight;
        bool readMode;
    } cases[] = {
        {"whole drive", 2000000, 2000000, false, false},
        {"count passes midnight", 2000000, 2000000, true, false},
        // 4096 sectors take some 50 ms: the measurement goes round the range, never past the
        // end of the drive, where every command would fail at once.
        {"small drive", 4096, 4096, false, false},
        {"read mode", 2000000, 2000000, false, true},
    };
    for (const Case& c : cases) {
        bootOnManualClock("zones 40\nseek 0 0 0\nrpm 0", c.sectors, false, true);
        GraphRun run;
        run.end = c.end;
        run.readMode = c.readMode;
        if (c.nearMidnight) {
            platform::machine().biosClock().setTicks(platform::BiosClock::kTicksPerDay - 100);
        }
        const uint32_t speed = measure(run);
        // The measurement counts whole ticks, 220 of them: it is what the drive moved to within
        // a tick and a command.
        EXPECT_NEAR(speed, movedKbps, movedKbps * 0.01) << c.what;
        EXPECT_LT(speed, kDriveKbps) << c.what;
        expectNoBsyDialog();
    }
}

TEST_F(ReferenceSpeedTest, SilentDriveEndsTheMeasurementAfterTenSeconds) {
    bootOnManualClock("fault busy command 40", 100000);
    GraphRun run;
    run.end = 100000;
    speedUpSystemTimer();
    const TickTimer t;
    EXPECT_EQ(measureReferenceSpeed(handle(), run), 0);
    const uint32_t ticks = t.elapsed();
    restoreSystemTimer();
    EXPECT_EQ(ticks, 180u + 1450u);  // the warm-up and ten seconds of fast ticks
    expectNoBsyDialog();
}

class PlotTest : public SpeedGraphTest {
  protected:
    // 2048 sectors a column (end 589 × 2048), 16 columns before the end; commands take no time
    // but what the defects add, so a normal column is fast and one with defects stands out.
    static constexpr uint64_t kSpp = 2048;
    static constexpr uint64_t kEnd = 589 * kSpp;
    static constexpr uint64_t kStart = kEnd - 16 * kSpp;

    GraphRun run(bool readMode = false) {
        GraphRun r;
        r.start = kStart;
        r.end = kEnd;
        r.readMode = readMode;
        r.refSpeed = 40960;
        return r;
    }
    // The column point that times the block holding `lba`.
    static uint64_t pointOf(uint64_t lba) {
        return ((lba & ~uint64_t{255}) + kSpp - 1) / kSpp * kSpp;
    }
};

TEST_F(PlotTest, SlowResetAndFailedBlocksColourTheirSegments) {
    // Column 3: each of its eight blocks takes 40 ms, together below a tenth of the reference
    // speed (no block is slow enough for a reset).
    const uint64_t tenth = kStart + 2 * kSpp + 256;
    std::string defects;
    for (uint64_t block = 0; block < 8; ++block)
        defects += "defect slow " + std::to_string(tenth + block * 256 + 7) + " ms 40\n";
    const uint64_t reset = kStart + 5 * kSpp + 10;  // 300 ms: reset after 14 ticks
    const uint64_t failed = kStart + 8 * kSpp + 700;
    // A reset and a UNC in the same column: red wins over yellow.
    const uint64_t both = kStart + 11 * kSpp + 256 + 20;
    defects += "defect slow " + std::to_string(reset) + " ms 300\n";
    defects += "defect unc " + std::to_string(failed) + "\n";
    defects += "defect slow " + std::to_string(both) + " ms 300\n";
    defects += "defect unc " + std::to_string(both + 1024) + "\n";
    bootOnManualClock(defects, kEnd + 4096);
    for (bool readMode : {false, true}) {
        Points points;
        const GraphScale scale = graphScale(kEnd, 40960);
        ASSERT_EQ(scale.spp, kSpp);
        ASSERT_EQ(plot(run(readMode), scale, points), PlotEnd::kRange);
        ASSERT_EQ(points.points.size(), 15u);  // every column after the start
        EXPECT_EQ(points.startX, static_cast<int>(kStart / kSpp));
        EXPECT_EQ(points.startY, 479 - 40960 / 128);
        struct Expect {
            uint64_t lba;
            int colour;
            const char* what;
        } expects[] = {
            {tenth, graph_colour::kSlow, "below a tenth of the reference"},
            {reset, graph_colour::kSlow, "reset (read mode: below a tenth)"},
            {failed, graph_colour::kFailed, "UNC"},
            {both, graph_colour::kFailed, "reset and UNC"},
        };
        int marked = 0;
        for (const Expect& e : expects) {
            const GraphPoint* p = points.at(pointOf(e.lba));
            ASSERT_NE(p, nullptr) << e.what;
            EXPECT_EQ(p->colour, e.colour) << e.what << (readMode ? " (read)" : " (verify)");
            ++marked;
        }
        // The other columns are fast and green.
        int green = 0;
        for (const GraphPoint& p : points.points) green += p.colour == graph_colour::kNormal;
        EXPECT_EQ(green, 15 - marked);
        expectNoBsyDialog();
    }
}

TEST_F(PlotTest, PointsFollowTheColumnsAndTheExtremes) {
    bootOnManualClock("", kEnd + 4096);
    Points points;
    const GraphScale scale = graphScale(kEnd, 40960);
    ASSERT_EQ(plot(run(), scale, points), PlotEnd::kRange);
    ASSERT_EQ(points.points.size(), 15u);
    double lowest = scale.top, highest = 0;
    for (size_t i = 0; i < points.points.size(); ++i) {
        const GraphPoint& p = points.points[i];
        EXPECT_EQ(p.lba, kStart + (i + 1) * kSpp);
        EXPECT_EQ(p.x, static_cast<int>(p.lba / kSpp));
        EXPECT_LE(p.nowSpeed, scale.top);
        EXPECT_EQ(p.y, 479 - static_cast<int>(p.nowSpeed / scale.kbpp));
        const bool changed = p.nowSpeed > highest || p.nowSpeed < lowest;
        highest = std::max(highest, p.nowSpeed);
        lowest = std::min(lowest, p.nowSpeed);
        EXPECT_EQ(p.maxSpeed, highest);
        EXPECT_EQ(p.minSpeed, lowest);
        EXPECT_EQ(p.extremesChanged, i == 0 || changed) << i;
    }
    // A range that starts at or above its end draws nothing.
    GraphRun empty = run();
    empty.start = kEnd;
    Points none;
    EXPECT_EQ(plot(empty, scale, none), PlotEnd::kRange);
    EXPECT_TRUE(none.points.empty());
}

TEST_F(PlotTest, RangesBeyondTwoToThe32ArePlotted) {
    const uint64_t sectors = 1ull << 33;
    boot("", sectors, true);
    const GraphScale scale = graphScale(sectors, 40960);
    GraphRun r;
    r.lba48 = true;
    r.start = (1ull << 32) / scale.spp * scale.spp;
    r.end = r.start + 2 * scale.spp;
    r.refSpeed = 40960;
    Points points;
    ASSERT_EQ(plot(r, scale, points), PlotEnd::kRange);
    ASSERT_EQ(points.points.size(), 1u);
    EXPECT_EQ(points.points[0].lba, r.start + scale.spp);
    EXPECT_EQ(points.points[0].x, static_cast<int>(r.start / scale.spp) + 1);
    EXPECT_GT(points.points[0].x, 294);  // 2^32 is half way along the axis
    EXPECT_EQ(points.points[0].colour, graph_colour::kNormal);
}

TEST_F(PlotTest, AnyKeyStopsThePlotAndIsTakenWhole) {
    boot("", kEnd + 4096);
    Points points;
    const GraphScale scale = graphScale(kEnd, 40960);
    {
        // 64 columns of 8 commands: more than the gate lets pass without asking, so a key typed
        // once the fifth point is drawn is seen within 256 commands whatever the clock does.
        GraphRun longer = run();
        longer.start = kEnd - 64 * kSpp;
        KeyAfterPoints keys(points.points, 5);
        const uint32_t before = biosTicks();
        EXPECT_EQ(plot(longer, scale, points), PlotEnd::kKey);
        const uint32_t ticks = ticksSince(before);
        EXPECT_EQ(keys.left(), 0u);
        const size_t drawn = points.points.size();
        EXPECT_GE(drawn, 5u);
        EXPECT_LE(drawn, 5u + KeyPollGate::kPasses / 8);
        // Asked on the first command, then once a tick or every 256 commands: not on each one.
        const size_t commands = (drawn + 1) * 8;
        EXPECT_LE(static_cast<size_t>(keys.polls), 1 + ticks + commands / KeyPollGate::kPasses)
            << commands << " commands";
    }
    {
        // An extended key (0, then its scan code) is read with its second half; a key waiting
        // at the start stops the plot before its first point.
        Points none;
        KeyAfterPoints keys(none.points, 0, {0, 0x48});
        EXPECT_EQ(plot(run(), scale, none), PlotEnd::kKey);
        EXPECT_EQ(keys.left(), 0u);
        EXPECT_TRUE(none.points.empty());
    }
}

TEST_F(PlotTest, DriveThatStaysBusyAfterTheResetEndsThePlot) {
    bootOnManualClock("fault busy command 40 survives-reset", kEnd + 4096);
    Points points;
    speedUpSystemTimer();
    const TickTimer t;
    EXPECT_EQ(plotSpeedGraph(handle(), run(), graphScale(kEnd, 40960), points), PlotEnd::kSilent);
    const uint32_t ticks = t.elapsed();
    restoreSystemTimer();
    EXPECT_TRUE(points.points.empty());
    // The warm-up's ten seconds, 14 ticks, the reset's 10 ms (a tick and a half, which the
    // count sees as two), ten seconds more.
    EXPECT_EQ(ticks, 1450u + 14u + 2u + 1450u);
    expectNoBsyDialog();
}

}  // namespace
