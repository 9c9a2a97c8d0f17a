// The surface's command code on a handle of its own: the secondary channel's drive, while the
// program's current channel stays the primary one. Every scan reaches the drive of the handle it
// is given and leaves the current drive alone.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ata/drive_handle.h"
#include "platform/keyboard.h"
#include "services/config.h"
#include "surface/defect_hiding.h"
#include "surface/seek_test.h"
#include "surface/speed_graph_scan.h"
#include "surface/speed_graph_timer.h"
#include "surface/verify_scan.h"
#include "surface/write_test.h"
#include "surface_fixture.h"

namespace {

constexpr uint64_t kOtherSectors = 600000;

// The LBAs of a pass's list, in order.
std::vector<uint64_t> lbas(DefectList& list, int count) {
    std::vector<uint64_t> out;
    for (int i = 0; i < count; ++i) {
        DefectEntry e;
        list.get(i, e);
        out.push_back(e.lba);
    }
    return out;
}

class OtherChannelTest : public SurfaceTest {
  protected:
    // The current drive (primary, 1000000 sectors) has a defect of its own at 2051; the other
    // one (secondary, 170h/376h) has its own.
    // `otherExtra`: more profile lines for the other drive.
    void bootBoth(const std::string& otherExtra = "") {
        boot(
            "defect unc 2051\n[channel secondary]\nbase 170\ncontrol 376\n"
            "[drive secondary master]\nsectors " +
            std::to_string(kOtherSectors) +
            "\nlatency none\ndefect unc 5000\ndefect pending 300\ndefect format 800\n" +
            otherExtra);
        other_ = std::make_unique<DriveHandle>(Channel{}, *pc_);
        currentCommands_ = drive().commandsExecuted();
    }
    DriveHandle& other() { return *other_; }
    sim::Drive& otherDrive() { return *pc_->drive(0x170, 0); }
    std::vector<uint8_t> otherSector(uint64_t lba) {
        std::vector<uint8_t> s(512);
        otherDrive().medium().read(lba, s.data());
        return s;
    }
    void expectCurrentDriveUntouched() {
        EXPECT_EQ(drive().commandsExecuted(), currentCommands_);
        EXPECT_GT(otherDrive().commandsExecuted(), 0u);
    }

    std::unique_ptr<DriveHandle> other_;
    uint64_t currentCommands_ = 0;
};

TEST_F(OtherChannelTest, VerifyPassesAndMeasurementsReachTheOtherDrive) {
    bootBoth();
    EXPECT_FALSE(other().current());
    EXPECT_EQ(scanCapacity(other(), false), kOtherSectors);
    EXPECT_LT(measureVerifyTime(other(), 0), 999.0);  // its IDENTIFY, its commands

    Recording<VerifyObserver> observer;
    VerifyRun run;
    run.capacity = kOtherSectors;
    run.start = 0;
    run.end = 8192;
    ASSERT_EQ(verifyPass1(other(), run, observer), 1);
    ASSERT_EQ(verifyPass2(other(), run, observer), 1);
    EXPECT_EQ(lbas(run.list1, run.count1), (std::vector<uint64_t>{256, 768, 4864}));
    EXPECT_EQ(lbas(run.list2, run.count2), (std::vector<uint64_t>{300, 800, 5000}));
    expectCurrentDriveUntouched();
}

// Both passes on two drives at once: the program's thread on the current handle, a job's thread
// on an unattended handle of the other channel, each with its own time limits, stopwatch and
// result. Pass 1 runs with its limits (ms on each handle's stopwatch); nothing here depends on
// which thread gets ahead.
TEST_F(OtherChannelTest, TwoVerifyRunsSideBySideOnTwoThreads) {
    bootBoth();
    std::atomic<bool> stop{false};
    other().runUnattended(&stop);
    struct Side {
        DriveHandle* drive;
        VerifyRun run;
        int pass1 = 0;
        int pass2 = 0;
        Recording<VerifyObserver> observer;
    };
    Side current, job;
    current.drive = &handle();
    job.drive = &other();
    for (Side* side : {&current, &job}) {
        side->run.start = 0;
        side->run.end = 8192;
        side->run.capacity = side == &current ? 1000000 : kOtherSectors;
        side->run.pass1Limit = 500.0;
        side->run.pass2Limit = 100.0;
    }
    const auto passes = [](Side& side) {
        side.pass1 = verifyPass1(*side.drive, side.run, side.observer);
        side.pass2 = verifyPass2(*side.drive, side.run, side.observer);
    };
    std::thread worker(passes, std::ref(job));
    passes(current);
    worker.join();

    EXPECT_EQ(current.pass1, 1);
    EXPECT_EQ(current.pass2, 1);
    EXPECT_EQ(lbas(current.run.list1, current.run.count1), (std::vector<uint64_t>{2048}));
    EXPECT_EQ(lbas(current.run.list2, current.run.count2), (std::vector<uint64_t>{2051}));
    EXPECT_EQ(job.pass1, 1);
    EXPECT_EQ(job.pass2, 1);
    EXPECT_EQ(lbas(job.run.list1, job.run.count1), (std::vector<uint64_t>{256, 768, 4864}));
    EXPECT_EQ(lbas(job.run.list2, job.run.count2), (std::vector<uint64_t>{300, 800, 5000}));
    for (Side* side : {&current, &job}) EXPECT_TRUE(side->observer.told.empty());
}

TEST_F(OtherChannelTest, WritingScansChangeOnlyTheOtherDrivesMedium) {
    bootBoth();
    const uint64_t touched[] = {0, 511, 10001, 300, 800, 801};
    std::vector<std::vector<uint8_t>> before;
    for (uint64_t lba : touched) before.push_back(sector(lba));

    Recording<WriteObserver> writing;
    WritePlan plan;
    plan.start = 0;
    plan.end = 512;
    EXPECT_EQ(runWriteTest(other(), plan, writing).failedSteps, 0u);
    EXPECT_EQ(le32(otherSector(511)), 511u);
    EXPECT_EQ(otherSector(511)[16], '*');

    Recording<SeekObserver> seeking;
    seeking.stopAfter = 4;
    SeekPlan seek;
    seek.mode = SeekMode::kWriteRead;
    seek.start = 10000;
    seek.end = 10003;
    EXPECT_EQ(runSeekTest(other(), seek, seeking), SeekExit::kEsc);
    const std::vector<uint8_t> visited = otherSector(10001);
    EXPECT_EQ(std::string(visited.begin() + 4, visited.begin() + 8), "Seek");

    // 300 is cured by the rewrite, 800 by FORMAT TRACK, whose track keeps its good data.
    const std::vector<uint8_t> kept(512, 0x5A);
    otherDrive().medium().write(801, kept.data());
    Recording<HidingObserver> hiding;
    HidingCounts counts;
    DefectList list(16);
    list.put(0, {300, 0x40});
    list.put(1, {800, 0x40});
    EXPECT_EQ(hideDefects(other(), list, 2, 20.0, true, hiding, counts), 1);
    EXPECT_EQ(counts.hidden, 2);
    EXPECT_EQ(le32(otherSector(300)), 300u);
    EXPECT_EQ(otherSector(801), kept);

    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(sector(touched[i]), before[i]) << touched[i];
    }
    expectCurrentDriveUntouched();
}

TEST_F(OtherChannelTest, TheSpeedGraphsCommandsReachTheOtherDrive) {
    bootBoth();
    EXPECT_EQ(readBlock256(other(), 4864), 0);  // UNC at 5000
    EXPECT_EQ(readBlock256(other(), 5120), 1);
    GraphRun run;
    run.start = 0;
    run.end = 2048;
    EXPECT_EQ(measureReferenceSpeed(other(), run), 1);
    EXPECT_GT(run.refSpeed, 0u);
    expectCurrentDriveUntouched();
    EXPECT_EQ(readBlock256(handle(), 4864), 1);  // the current drive's own answer
    EXPECT_EQ(readBlock256(handle(), 2048), 0);  // its UNC at 2051
}

// The write test, the seek test, defect hiding and the speed graph's commands on two drives at
// once: a job's thread on an unattended handle of the secondary channel, the program's thread on
// the current handle, each run with its own plan and its own result. Neither side has a window:
// the observers count what a window would show, so the end-of-test tone and the register status
// line are theirs to give; the speaker of the machine stays silent.
class SideBySideTest : public OtherChannelTest {
  protected:
    void start(const std::string& otherExtra = "") {
        bootBoth(otherExtra);
        configRecord.beepEnabled = 1;  // a tone sounded by the command code would be heard
        other().runUnattended(&stop_);
    }
    // `run(drive, side)` for the job on a worker thread and for the program on its own thread.
    template <class Side, class Run>
    void sideBySide(Side& current, Side& job, Run run) {
        std::thread worker([&] { run(other(), job); });
        run(handle(), current);
        worker.join();
    }
    void expectSilentSpeaker() { EXPECT_TRUE(pc_->speaker().history().empty()); }

    std::atomic<bool> stop_{false};
};

template <class Observer>
struct Watching : Recording<Observer> {
    void holdStatusLine(bool held) override { holds += held ? 1 : -1; }
    void passEnded() override { ++ends; }
    int holds = 0;  // the holds left at the end
    int ends = 0;
};

TEST_F(SideBySideTest, WriteTests) {
    // The other drive takes a while over each write, so its waits have to wait.
    start("fault slow command 30 ms 2\n");
    struct Case {
        const char* name;
        WritePlan job;
        // The job's stop: set before the run (while its commands are in flight), seen by its
        // observer only after `stopAfter` polls; -1: no stop.
        int stopAfter;
        uint64_t jobFirst, jobEnd;  // the sectors the job writes
        bool jobStopped;
    } cases[] = {
        {"downward, sector by sector", {2048, 2560, true, 1, false}, -1, 2048, 2560, false},
        {"upward, sector by sector", {1024, 1280, false, 1, false}, -1, 1024, 1280, false},
        {"stopped while a write is in flight",
         {6144, 10240, false, 256, false},
         4,
         6144,
         7168,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop_ = c.stopAfter >= 0;
        struct Side {
            WritePlan plan;
            Watching<WriteObserver> observer;
            WriteOutcome outcome;
        };
        Side current, job;
        current.plan = {0, 1024, false, 256, false};
        job.plan = c.job;
        job.observer.stopAfter = c.stopAfter;
        sideBySide(current, job, [](DriveHandle& drive, Side& side) {
            side.outcome = runWriteTest(drive, side.plan, side.observer);
        });
        EXPECT_EQ(current.outcome.result, 1);
        EXPECT_EQ(current.outcome.failedSteps, 0u);
        EXPECT_EQ(job.outcome.failedSteps, 0u);
        EXPECT_EQ(job.outcome.stopped, c.jobStopped);
        EXPECT_EQ(job.outcome.result, c.jobStopped ? -1 : 1);
        if (c.jobStopped) {
            EXPECT_EQ(job.outcome.stoppedAt, c.jobEnd);
        }
        for (Side* side : {&current, &job}) {
            EXPECT_EQ(side->observer.ends, 1);
            EXPECT_EQ(side->observer.holds, 0);  // every command's sectors went out
        }
        for (uint64_t lba : {uint64_t{0}, uint64_t{1023}}) {
            EXPECT_EQ(le32(sector(lba)), lba);
            EXPECT_EQ(sector(lba)[16], '*');
            EXPECT_NE(otherSector(lba)[16], '*') << lba;
        }
        for (uint64_t lba : {c.jobFirst, c.jobEnd - 1}) {
            EXPECT_EQ(le32(otherSector(lba)), lba);
            EXPECT_EQ(otherSector(lba)[16], '*');
            EXPECT_NE(sector(lba)[16], '*') << lba;
        }
        EXPECT_NE(otherSector(c.jobEnd)[16], '*');
        expectSilentSpeaker();
    }
}

TEST_F(SideBySideTest, SeekTestsToTheirTimeLimits) {
    start();
    // A minute of machine time in a tenth of a second of host time; the per-command time-out
    // (60 s of machine time) stays far above what a loaded host can stall a command for.
    pc_->setTimeScale(600.0);
    struct Side {
        SeekPlan plan;
        Watching<SeekObserver> observer;
        SeekExit exit = SeekExit::kEsc;
    };
    Side current, job;
    current.plan = {SeekOrder::kButterfly, SeekMode::kVerify, 0, 1000, 60000, 1};
    job.plan = {SeekOrder::kLinear, SeekMode::kWriteRead, 10000, 10003, 60000, 1};
    sideBySide(current, job, [](DriveHandle& drive, Side& side) {
        side.exit = runSeekTest(drive, side.plan, side.observer);
    });
    for (Side* side : {&current, &job}) {
        EXPECT_EQ(side->exit, SeekExit::kTimeLimit);
        ASSERT_EQ(side->observer.told.size(), 1u);
        EXPECT_EQ(side->observer.told[0].text, "Время выполнения теста истекло");
        EXPECT_EQ(side->observer.ends, 1);
    }
    EXPECT_EQ(drive().lastCommand(), 0xE0);  // each drive stopped by its own test
    EXPECT_EQ(otherDrive().lastCommand(), 0xE0);
    const std::vector<uint8_t> visited = otherSector(10001);
    EXPECT_EQ(std::string(visited.begin() + 4, visited.begin() + 8), "Seek");
    const std::vector<uint8_t> own = sector(10001);
    EXPECT_NE(std::string(own.begin() + 4, own.begin() + 8), "Seek");
    expectSilentSpeaker();
}

TEST_F(SideBySideTest, DefectHidingStages) {
    start();
    // The current drive's 2051 is incurable; the other drive's 300 is cured by the rewrite,
    // 800 by FORMAT TRACK, whose track keeps its good data.
    const std::vector<uint8_t> kept(512, 0x5A);
    otherDrive().medium().write(801, kept.data());
    putSector(2052, 0x3C);
    struct Side {
        std::vector<uint64_t> defects;
        Recording<HidingObserver> observer;
        HidingCounts counts;
        int result = 0;
    };
    Side current, job;
    current.defects = {2051};
    job.defects = {300, 800};
    sideBySide(current, job, [](DriveHandle& drive, Side& side) {
        DefectList list(16);
        int count = 0;
        for (uint64_t lba : side.defects) list.put(count++, {lba, 0x40});
        side.result = hideDefects(drive, list, count, 20.0, true, side.observer, side.counts);
    });
    EXPECT_EQ(current.result, 1);
    EXPECT_EQ(current.counts.hidden, 0);
    EXPECT_EQ(current.counts.notHidden, 1);
    EXPECT_EQ(sector(2052), std::vector<uint8_t>(512, 0x3C));
    EXPECT_EQ(job.result, 1);
    EXPECT_EQ(job.counts.hidden, 2);
    EXPECT_EQ(job.counts.notHidden, 0);
    EXPECT_EQ(le32(otherSector(300)), 300u);
    EXPECT_EQ(otherSector(801), kept);
    for (Side* side : {&current, &job}) EXPECT_TRUE(side->observer.told.empty());
}

// The program's keyboard: a key waits once the program's plot has drawn a few points; a plot
// that asks before then finds none.
class KeyOnceArmed final : public platform::KeySource {
  public:
    KeyOnceArmed() : previous_(platform::keySource()) { platform::setKeySource(this); }
    ~KeyOnceArmed() override { platform::setKeySource(previous_); }
    bool keyWaiting() override { return armed && !taken; }
    int readKey() override {
        taken = true;
        return 'q';
    }
    bool armed = false;
    bool taken = false;

  private:
    platform::KeySource* previous_;
};

TEST_F(SideBySideTest, SpeedGraphMeasurementsAndPlots) {
    start();
    struct Points final : SpeedGraphObserver {
        void begin(int, int) override {}
        void point(const GraphPoint& p) override {
            points.push_back(p);
            if (points.size() == armAfter && onArm) onArm();
        }
        std::vector<GraphPoint> points;
        size_t armAfter = 0;
        std::function<void()> onArm;
    };
    struct Side {
        GraphRun run;
        int measured = 0;
        Points points;
        PlotEnd end = PlotEnd::kSilent;
    };
    struct Case {
        const char* name;
        bool stopTheJob;  // its stop flag set once it has drawn three points
    } cases[] = {{"the job runs to its end", false}, {"the job is stopped", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop_ = false;
        KeyOnceArmed keys;
        Side current, job;
        current.run.start = 0;
        current.run.end = 65536;
        current.run.readMode = true;
        job.run.start = 0;
        job.run.end = 524288;
        current.points.armAfter = 3;
        current.points.onArm = [&keys] { keys.armed = true; };
        if (c.stopTheJob) {
            job.points.armAfter = 3;
            job.points.onArm = [this] { stop_ = true; };
        }
        speedUpSystemTimer();
        sideBySide(current, job, [](DriveHandle& drive, Side& side) {
            side.measured = measureReferenceSpeed(drive, side.run);
            const GraphScale scale = graphScale(side.run.end, side.run.refSpeed);
            side.end = plotSpeedGraph(drive, side.run, scale, side.points);
        });
        restoreSystemTimer();
        EXPECT_EQ(current.measured, 1);
        EXPECT_EQ(job.measured, 1);
        EXPECT_GT(current.run.refSpeed, 0u);
        EXPECT_GT(job.run.refSpeed, 0u);
        // The program's key stops the program's plot and is read by it.
        EXPECT_EQ(current.end, PlotEnd::kKey);
        EXPECT_TRUE(keys.taken);
        EXPECT_GE(current.points.points.size(), 3u);
        // The job's plot never asks the keyboard; only its stop flag ends it early.
        const GraphScale jobScale = graphScale(job.run.end, job.run.refSpeed);
        if (c.stopTheJob) {
            EXPECT_EQ(job.end, PlotEnd::kKey);
            EXPECT_GE(job.points.points.size(), 3u);
            EXPECT_LT(job.points.points.back().lba, job.run.end - jobScale.spp);
        } else {
            EXPECT_EQ(job.end, PlotEnd::kRange);
            ASSERT_FALSE(job.points.points.empty());
            EXPECT_EQ(job.points.points.back().lba / jobScale.spp,
                      (job.run.end - kGraphBlockSectors) / jobScale.spp);
            // Its verify of the block with the UNC sector at 5000 ended with ERR: that column is
            // red.
            bool red = false;
            for (const GraphPoint& p : job.points.points)
                red = red || p.colour == graph_colour::kFailed;
            EXPECT_TRUE(red);
        }
    }
}

}  // namespace
