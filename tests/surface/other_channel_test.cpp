// The surface's command code on a handle of its own: the secondary channel's drive, while the
// program's current channel stays the primary one. Every scan reaches the drive of the handle it
// is given and leaves the current drive alone.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ata/drive_handle.h"
#include "surface/defect_hiding.h"
#include "surface/seek_test.h"
#include "surface/speed_graph_scan.h"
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
    void bootBoth() {
        boot(
            "defect unc 2051\n[channel secondary]\nbase 170\ncontrol 376\n"
            "[drive secondary master]\nsectors " +
            std::to_string(kOtherSectors) +
            "\nlatency none\ndefect unc 5000\ndefect pending 300\ndefect format 800\n");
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

}  // namespace
