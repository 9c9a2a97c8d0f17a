// The off-line self-test of a job on the virtual PC: on an unattended handle of the secondary
// channel while the program's current channel stays the primary one. A test that runs to its end
// and the descriptor it wrote, one that finds a bad sector, one the drive refuses, one the stop
// request aborts, a drive that stops answering, and two drives testing on two threads at once.
// The drive's minutes pass in milliseconds (the machine's time scale); the polls sleep on it.
#include "smart/offline_self_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ata/ata_codes.h"
#include "ata/drive_handle.h"
#include "services/task_monitor.h"
#include "smart_fixture.h"

namespace {

using V = SelfTestVerdict;

// Progress kept, and a stop after `stopAfter` questions (-1: never).
class JobMonitor : public TaskMonitor {
  public:
    void progress(uint64_t done, uint64_t total) override { calls.push_back({done, total}); }
    // A job's monitor sets its handle's stop flag too, so that the waits see it as well.
    bool stopRequested() override {
        const bool stop = stopAfter >= 0 && ++asked > stopAfter;
        if (stop && flag) *flag = true;
        return stop;
    }
    void tell(ReportKind, const char*) override { ++told; }
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    int stopAfter = -1;
    int asked = 0;
    int told = 0;
    std::atomic<bool>* flag = nullptr;
};

class OfflineSelfTest : public SmartCommandTest {
  protected:
    static constexpr uint16_t kOtherBase = 0x170;

    // The primary master of smartDiskProfile stays the current drive; the job's drive is the
    // secondary master, with `otherLines`. `timeScale` 60000: a minute of the drive's in 1 ms.
    void bootWithOther(const std::string& otherLines, double timeScale = 60000.0,
                       const std::string& primaryLines = "") {
        otherRecorder_.reset();
        other_.reset();
        bootProfile(smartDiskProfile(primaryLines) +
                        "[channel secondary]\nbase 170\ncontrol 376\n"
                        "[drive secondary master]\nsectors 1000000\nlatency none\n" +
                        otherLines + "\n",
                    timeScale);
        otherRecorder_ = std::make_unique<CommandRecorder>(pc_->bus(), otherDrive(), kOtherBase);
        other_ = std::make_unique<DriveHandle>(Channel{}, *pc_);
        other_->runUnattended(&stop_);
    }
    void TearDown() override {
        otherRecorder_.reset();
        other_.reset();
        SmartCommandTest::TearDown();
    }
    DriveHandle& other() { return *other_; }
    sim::Drive& otherDrive() { return *pc_->drive(kOtherBase, 0); }
    CommandRecorder& otherCommands() { return *otherRecorder_; }
    // The EXECUTE OFF-LINE IMMEDIATE subcommands sent to the job's drive, in order.
    std::vector<uint8_t> offlineSubcommands() {
        std::vector<uint8_t> out;
        for (const SentCommand& c : otherCommands().sent) {
            if (c.features == ata_smart::kExecuteOfflineImmediate) out.push_back(c.lbaLow);
        }
        return out;
    }
    size_t sentOf(uint8_t feature) {
        size_t n = 0;
        for (const SentCommand& c : otherCommands().sent) n += c.features == feature;
        return n;
    }
    // The newest descriptor of a log read back: its mode and status byte.
    static std::pair<uint8_t, uint8_t> newestDescriptor(const SmartLog& log) {
        const uint8_t* d = log.sector + 2 + 24 * (log.latest - 1);
        return {d[0], d[1]};
    }

    std::atomic<bool> stop_{false};
    std::unique_ptr<DriveHandle> other_;
    std::unique_ptr<CommandRecorder> otherRecorder_;
};

TEST_F(OfflineSelfTest, ATestRunsToItsEndAndItsDescriptorIsRead) {
    struct Case {
        const char* lines;
        SelfTestKind kind;
        uint8_t subcommand;
        V verdict;
        uint8_t statusCode;
    };
    const Case cases[] = {
        {"short-test-minutes 1", SelfTestKind::kShort, 0x01, V::kPassed, 0},
        {"extended-test-minutes 2", SelfTestKind::kExtended, 0x02, V::kPassed, 0},
        // The short test reads the first hundredth: 10000 sectors.
        {"short-test-minutes 1\ndefect unc 5000", SelfTestKind::kShort, 0x01, V::kFailed, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        bootWithOther(c.lines);
        const uint64_t currentCommands = drive().commandsExecuted();
        JobMonitor monitor;
        const OfflineTestResult r = runOfflineSelfTest(other(), c.kind, monitor);
        EXPECT_EQ(r.end, OfflineTestEnd::kCompleted);
        EXPECT_EQ(r.verdict, c.verdict);
        EXPECT_EQ(selfTestStatusCode(r.executionStatus), c.statusCode);
        EXPECT_GT(r.expectedMs, 0u);
        EXPECT_GT(r.waitedMs, 0u);
        // Polled, not captive: the subcommand returned at once and the status was read again.
        EXPECT_EQ(offlineSubcommands(), (std::vector<uint8_t>{c.subcommand}));
        EXPECT_GE(sentOf(ata_smart::kReadData), 2u);
        ASSERT_TRUE(r.log);
        EXPECT_EQ(r.logRead, std::optional<SmartLogRead>(SmartLogRead::kRead));
        EXPECT_EQ(newestDescriptor(*r.log), std::make_pair(c.subcommand, r.executionStatus));
        ASSERT_FALSE(monitor.calls.empty());
        EXPECT_EQ(monitor.calls.back(), std::make_pair(uint64_t{100}, uint64_t{100}));
        EXPECT_EQ(monitor.told, 0);
        EXPECT_TRUE(reports_.taken().empty());
        EXPECT_EQ(drive().commandsExecuted(), currentCommands);
    }
}

TEST_F(OfflineSelfTest, ARefusalIsReportedAsSuchAndNothingIsPolled) {
    bootWithOther("short-test-minutes 1");
    otherCommands().sabotage =
        sabotageSubcommand(ata_smart::kExecuteOfflineImmediate, Sabotage::kReject);
    JobMonitor monitor;
    const OfflineTestResult r = runOfflineSelfTest(other(), SelfTestKind::kShort, monitor);
    EXPECT_EQ(r.end, OfflineTestEnd::kRefused);
    EXPECT_TRUE(r.errorRegister & ata_error::kAbrt);
    EXPECT_EQ(r.verdict, V::kUndetermined);
    EXPECT_FALSE(r.log);
    EXPECT_EQ(sentOf(ata_smart::kReadData), 1u);  // the probe only
    EXPECT_EQ(sentOf(ata_smart::kReadLog), 0u);
    EXPECT_TRUE(reports_.taken().empty());
}

TEST_F(OfflineSelfTest, TheStopRequestAbortsTheTest) {
    // Ten hours of test; the stop comes after the tenth question. Every SMART command keeps
    // the drive busy for a while, so the abort and the reads after it wait with the stop set.
    bootWithOther("extended-test-minutes 600\nfault slow command B0 ms 200 times 1000", 1000.0);
    JobMonitor monitor;
    monitor.stopAfter = 10;
    monitor.flag = &stop_;
    const OfflineTestResult r = runOfflineSelfTest(other(), SelfTestKind::kExtended, monitor);
    EXPECT_EQ(r.end, OfflineTestEnd::kStopped);
    EXPECT_EQ(r.verdict, V::kAborted);
    EXPECT_EQ(offlineSubcommands(), (std::vector<uint8_t>{0x02, ata_smart::kAbortSelfTest}));
    EXPECT_EQ(selfTestStatusCode(r.executionStatus), 1);  // aborted by the host
    EXPECT_FALSE(otherDrive().selfTest().has_value());
    ASSERT_TRUE(r.log);
    EXPECT_EQ(newestDescriptor(*r.log).first, 0x02);
    EXPECT_EQ(selfTestStatusCode(newestDescriptor(*r.log).second), 1);
    // Ten slices of 250 ms were slept before the stop.
    EXPECT_EQ(r.waitedMs, 2500u);
}

TEST_F(OfflineSelfTest, ADriveThatStopsAnsweringEndsTheTestWithoutAVerdict) {
    bootWithOther("short-test-minutes 1");
    // The probe and the test go through; every status read after them is given up.
    int reads = 0;
    otherCommands().sabotage = [&reads](const SentCommand& c) {
        if (c.features != ata_smart::kReadData || ++reads == 1) return Sabotage::kNone;
        return Sabotage::kStayBusy;
    };
    JobMonitor monitor;
    OfflineTestTiming timing;
    timing.pollMs = 1000;
    const OfflineTestResult r = runOfflineSelfTest(other(), SelfTestKind::kShort, monitor, timing);
    EXPECT_EQ(r.end, OfflineTestEnd::kNoAnswer);
    EXPECT_EQ(r.verdict, V::kUndetermined);
    EXPECT_FALSE(r.log);
    EXPECT_EQ(reads, 4);  // the probe and three looks
}

// The current drive tests on the program's thread, the job's drive on its own; each gets its own
// result and descriptor, whichever thread gets ahead.
TEST_F(OfflineSelfTest, TwoDrivesTestOnTwoThreadsAtOnce) {
    bootWithOther("short-test-minutes 2\ndefect unc 100", 60000.0, "short-test-minutes 1");
    struct Side {
        DriveHandle* drive;
        JobMonitor monitor;
        OfflineTestResult result;
    };
    Side current{&currentDrive(), {}, {}}, job{&other(), {}, {}};
    const auto test = [](Side& side) {
        side.result = runOfflineSelfTest(*side.drive, SelfTestKind::kShort, side.monitor);
    };
    std::thread worker(test, std::ref(job));
    test(current);
    worker.join();
    for (Side* side : {&current, &job}) {
        EXPECT_EQ(side->result.end, OfflineTestEnd::kCompleted);
        ASSERT_TRUE(side->result.log);
        EXPECT_EQ(newestDescriptor(*side->result.log).first, 0x01);
    }
    EXPECT_EQ(current.result.verdict, V::kPassed);
    EXPECT_EQ(job.result.verdict, V::kFailed);
    EXPECT_EQ(current.result.expectedMs, 60000u);
    EXPECT_EQ(job.result.expectedMs, 120000u);
}

TEST(OfflineSelfTestProgress, TheRemainingTenthsGiveThePercentDone) {
    const std::pair<uint8_t, unsigned> cases[] = {{0xF9, 10},  {0xF1, 90},  {0xF0, 100}, {0xFF, 0},
                                                  {0x00, 100}, {0x73, 100}, {0x10, 100}};
    for (const auto& [status, percent] : cases) {
        EXPECT_EQ(offlineTestPercentDone(status), percent) << std::hex << int(status);
    }
}

}  // namespace
