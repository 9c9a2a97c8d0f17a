// The job table's self-tests on the virtual PC, in the runner's own terms: a context on an
// unattended handle of the secondary channel, the drive's minutes passing in milliseconds.
#include "app/job_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <variant>

#include "ata/drive_handle.h"
#include "ata/identify_read.h"
#include "ata/tsc_stopwatch.h"
#include "platform/machine.h"
#include "services/config.h"
#include "support/sim/virtual_pc_boot.h"
#include "text/cp866.h"

namespace {

TEST(JobTable, EveryJobOfTheCommandLineHasItsFunction) {
    for (JobKind kind : {JobKind::kPassport, JobKind::kSmart, JobKind::kVerify, JobKind::kSpeed,
                         JobKind::kSelfTestShort, JobKind::kSelfTestExtended}) {
        EXPECT_NE(jobFunction(kind), nullptr) << jobName(kind);
    }
}

TEST(JobTable, SelfTestsRunOffLineToTheirEndAndKeepTheirLogEntry) {
    auto pc = bootVirtualPc(
        "[channel secondary]\nbase 170\ncontrol 376\n"
        "[drive secondary master]\nsectors 1000000\nlatency none\nsmart yes\nsmart-enabled yes\n");
    ASSERT_TRUE(pc);
    tscCalibrate();                        // the job's waits are timed on the handle's stopwatch
    pc->setTimeScale(60000.0);             // a minute of the drive's in a millisecond
    configRecord = defaultConfigRecord();  // the handle takes the BSY time-out from it
    std::atomic<bool> stop{false};
    DriveHandle drive(Channel::at(0x170, 0x376), *pc);
    drive.runUnattended(&stop);
    IdentifyData id;
    ASSERT_EQ(readIdentify(drive, id, DriveWait::kQuiet), 1);
    const JobPlan plan;
    for (JobKind kind : {JobKind::kSelfTestShort, JobKind::kSelfTestExtended}) {
        SCOPED_TRACE(jobName(kind));
        JobProgress progress;
        JobContext context{drive, plan, stop, id, progress};
        JobResult result;
        result.kind = kind;
        jobFunction(kind)(context, result);
        EXPECT_EQ(result.state, JobState::kRan) << cp866ToUtf8(result.error);
        const auto* test = std::get_if<SelfTestJobResult>(&result.data);
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->verdict, SelfTestVerdict::kPassed);
        EXPECT_TRUE(test->logEntry);
        EXPECT_EQ(progress.total.load(), 100u);  // percent of the test done
    }
    platform::setMachine(nullptr);
}

}  // namespace
