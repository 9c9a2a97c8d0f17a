// The captive self-tests on the virtual PC and their verdicts: every group of execution status
// codes, the captive command's ERR (a failed test or a refused command), Esc with the reset that
// follows it, a status sector that cannot be read, and the times the test reports while it runs.
#include "smart/smart_self_test.h"

#include <gtest/gtest.h>

#include "ata/ata_codes.h"
#include "ata/drive_handle.h"
#include "ata/scripted_keys.h"
#include "services/task_monitor.h"
#include "sim/smart_state.h"
#include "smart/smart_command.h"
#include "smart_fixture.h"
#include "text/cp866.h"

namespace {

using V = SelfTestVerdict;
using E = CaptiveEnd;

TEST(SelfTestVerdictTable, UpperNibbleOfTheStatusAndTheCaptiveResult) {
    struct Case {
        E captive;
        uint8_t status;
        V verdict;
    };
    const Case cases[] = {
        {E::kDone, 0x00, V::kPassed},
        {E::kDone, 0x0F, V::kPassed},  // the low nibble is no verdict
        {E::kDone, 0x10, V::kAborted},
        {E::kDone, 0x20, V::kAborted},
        {E::kDone, 0x29, V::kAborted},
        {E::kDone, 0x30, V::kFailed},
        {E::kDone, 0x40, V::kFailed},
        {E::kDone, 0x50, V::kFailed},
        {E::kDone, 0x60, V::kFailed},
        {E::kDone, 0x73, V::kFailed},
        {E::kDone, 0x80, V::kFailed},
        {E::kDone, 0x82, V::kFailed},  // handling damage: byte 362 would have said "passed"
        {E::kDone, 0x90, V::kUndetermined},
        {E::kDone, 0xE0, V::kUndetermined},
        {E::kDone, 0xF4, V::kUndetermined},  // still running
        {E::kFailed, 0x00, V::kFailed},
        {E::kFailed, 0x75, V::kFailed},
        {E::kFailed, 0xF9, V::kFailed},
        {E::kFailed, 0x20, V::kAborted},
        {E::kStopped, 0x00, V::kAborted},
        {E::kStopped, 0xF5, V::kAborted},
        {E::kStopped, 0x70, V::kAborted},
        // A refused command ran no test: an old status is no verdict of it.
        {E::kRefused, 0x00, V::kUndetermined},
        {E::kRefused, 0x70, V::kFailed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selfTestVerdict(c.captive, c.status), c.verdict)
            << "captive " << int(c.captive) << " status " << std::hex << int(c.status);
    }
}

TEST(SelfTestVerdictTable, Texts) {
    EXPECT_EQ(cp866ToUtf8(selfTestVerdictText(V::kPassed)), "Диагностика завершена без ошибок");
    EXPECT_EQ(cp866ToUtf8(selfTestVerdictText(V::kAborted)), "Диагностика прервана");
    EXPECT_EQ(cp866ToUtf8(selfTestVerdictText(V::kFailed)), "Диагностика завершена с ошибкой");
    const std::string undetermined = cp866ToUtf8(selfTestVerdictText(V::kUndetermined));
    EXPECT_EQ(undetermined, "Hеопределенный результат диагностики");
    // The Cyrillic look-alike takes two bytes in UTF-8, so comparing the first byte with an ASCII
    // letter tells the two apart.
    EXPECT_EQ(undetermined[0], 'H');  // a Latin letter
}

class CaptiveSelfTest : public SmartCommandTest {
  protected:
    // A minute of the drive's time in 1 ms.
    void bootFast(const std::string& lines) { boot(lines, 60000.0); }
    // Taken straight from the simulated drive and not through a SMART command, so looking at the
    // log adds nothing to commands().sent.
    const uint8_t* selfTestLog() { return drive().smart().selfTestLog().data(); }
};

TEST_F(CaptiveSelfTest, ShortAndExtendedTestsOfAHealthyDrivePass) {
    struct Case {
        SelfTestKind kind;
        uint8_t lbaLow;
    };
    for (const Case& c : {Case{SelfTestKind::kShort, ata_smart::kShortSelfTestCaptive},
                          Case{SelfTestKind::kExtended, ata_smart::kExtendedSelfTestCaptive}}) {
        SCOPED_TRACE(int(c.lbaLow));
        bootFast("short-test-minutes 1\nextended-test-minutes 2");
        EXPECT_EQ(smartRunCaptiveTest(currentDrive(), c.kind), E::kDone);
        ASSERT_EQ(commands().sent.size(), 1u);
        EXPECT_EQ(commands().sent[0].features, ata_smart::kExecuteOfflineImmediate);
        EXPECT_EQ(commands().sent[0].lbaLow, c.lbaLow);
        EXPECT_EQ(commands().sent[0].count, 0);
        SelfTestResult result;
        ASSERT_EQ(smartReadSelfTestResult(currentDrive(), E::kDone, result), 1);
        EXPECT_EQ(result.verdict, V::kPassed);
        EXPECT_EQ(result.executionStatus, 0x00);
        EXPECT_FALSE(result.checksumBad);
        EXPECT_EQ(selfTestLog()[508], 1);
        EXPECT_EQ(selfTestLog()[2], c.lbaLow);
        EXPECT_TRUE(reports_.taken().empty());
    }
}

TEST_F(CaptiveSelfTest, ATestThatReachesABadSectorFails) {
    // The short test reads the first hundredth of the surface: 10000 sectors.
    for (SelfTestKind kind : {SelfTestKind::kShort, SelfTestKind::kExtended}) {
        bootFast("short-test-minutes 1\nextended-test-minutes 2\ndefect unc 5000");
        const CaptiveEnd captive = smartRunCaptiveTest(currentDrive(), kind);
        // A captive test that fails ends with ERR and the signature F4h/2Ch.
        EXPECT_EQ(captive, E::kFailed);
        SelfTestResult result;
        ASSERT_EQ(smartReadSelfTestResult(currentDrive(), captive, result), 1);
        EXPECT_EQ(result.verdict, V::kFailed);
        EXPECT_EQ(selfTestStatusCode(result.executionStatus), 7);  // read element failed
    }
}

TEST_F(CaptiveSelfTest, EscEndsTheWaitAndTheResetMakesTheDriveAnswerAgain) {
    boot("extended-test-minutes 600", 1.0);  // ten hours, in real time
    ScriptedKeys keys;
    keys.press(27);
    EXPECT_EQ(smartRunCaptiveTest(currentDrive(), SelfTestKind::kExtended), E::kStopped);
    EXPECT_EQ(keys.left(), 0u);
    EXPECT_FALSE(drive().selfTest().has_value());
    EXPECT_FALSE(drive().busy());
    SelfTestResult result;
    ASSERT_EQ(smartReadSelfTestResult(currentDrive(), E::kStopped, result), 1);
    EXPECT_EQ(result.verdict, V::kAborted);
    EXPECT_EQ(selfTestStatusCode(result.executionStatus), 2);  // interrupted by a reset
    EXPECT_TRUE(reports_.taken().empty());
}

TEST_F(CaptiveSelfTest, OtherKeysDoNotEndTheWait) {
    bootFast("short-test-minutes 1");
    ScriptedKeys keys;
    keys.press('x');
    keys.press(13);
    EXPECT_EQ(smartRunCaptiveTest(currentDrive(), SelfTestKind::kShort), E::kDone);
    EXPECT_EQ(keys.left(), 0u);
}

TEST_F(CaptiveSelfTest, AStatusSectorThatCannotBeReadIsNoVerdict) {
    for (Sabotage how : {Sabotage::kReject, Sabotage::kNoData, Sabotage::kStayBusy}) {
        SCOPED_TRACE(int(how));
        bootOnManualClock("short-test-minutes 1");
        ASSERT_EQ(smartRunCaptiveTest(currentDrive(), SelfTestKind::kShort), E::kDone);
        commands().sabotage = sabotageSubcommand(ata_smart::kReadData, how);
        SelfTestResult result;
        EXPECT_EQ(smartReadSelfTestResult(currentDrive(), E::kDone, result), 0);
        EXPECT_EQ(reports_.taken(),
                  (std::vector<ReportRecord>{{ReportKind::kError, "Ошибка чтения состояния"}}));
    }
}

TEST_F(CaptiveSelfTest, ACaptiveCommandTheDriveRejectsRanNoTest) {
    // ERR with ABRT and the key left in LBA mid/high, as a drive answers a test it does not
    // run: SMART off, or a subcommand it does not have.
    struct Case {
        const char* driveLines;
        bool sabotage;
    };
    for (const Case& c : {Case{"smart-enabled no", false}, Case{"", true}}) {
        SCOPED_TRACE(c.driveLines);
        boot(c.driveLines);
        if (c.sabotage) {
            commands().sabotage =
                sabotageSubcommand(ata_smart::kExecuteOfflineImmediate, Sabotage::kReject);
        }
        EXPECT_EQ(smartRunCaptiveTest(currentDrive(), SelfTestKind::kShort), E::kRefused);
        EXPECT_FALSE(drive().busy());
        SelfTestResult result;
        EXPECT_EQ(smartReadSelfTestResult(currentDrive(), E::kRefused, result), 0);
        // Nothing is read: the status byte tells of an older test.
        EXPECT_EQ(commands().sent.size(), 1u);
        EXPECT_EQ(reports_.taken(),
                  (std::vector<ReportRecord>{
                      {ReportKind::kError, "Накопитель отказался выполнять тест"}}));
    }
}

// Records what the command code tells a window while the test runs.
class ProgressRecorder : public TaskMonitor {
  public:
    void progress(uint64_t done, uint64_t total) override { calls.push_back({done, total}); }
    std::vector<std::pair<uint64_t, uint64_t>> calls;
};

TEST_F(CaptiveSelfTest, TheExpectedTimeComesFromTheDataSector) {
    struct Case {
        const char* driveLines;
        SelfTestKind kind;
        unsigned minutes;
    };
    const Case cases[] = {
        {"short-test-minutes 2\nextended-test-minutes 30", SelfTestKind::kShort, 2},
        {"short-test-minutes 2\nextended-test-minutes 30", SelfTestKind::kExtended, 30},
        // Above 254 minutes byte 373 is FFh and the word at 375 holds the time.
        {"extended-test-minutes 600", SelfTestKind::kExtended, 600},
        {"short-test-minutes 0", SelfTestKind::kShort, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driveLines);
        boot(c.driveLines);
        uint64_t expectedMs = 1;
        ASSERT_EQ(smartPrepareSelfTest(currentDrive(), c.kind, expectedMs), 1);
        EXPECT_EQ(expectedMs, c.minutes * 60000ull);
        EXPECT_EQ(commands().subcommands(), std::vector<uint8_t>{ata_smart::kReadData});
        EXPECT_EQ(selfTestExpectedMinutes(drive().smart().data().data(), c.kind), c.minutes);
        EXPECT_TRUE(reports_.taken().empty());
    }
}

TEST_F(CaptiveSelfTest, SMARTSwitchedOnFirstLeavesTheExpectedTimeUnknown) {
    // The probe's sector was refused, so nothing says how long the test takes.
    boot("smart-enabled no\nshort-test-minutes 2");
    uint64_t expectedMs = 1;
    ASSERT_EQ(smartPrepareSelfTest(currentDrive(), SelfTestKind::kShort, expectedMs), 1);
    EXPECT_EQ(expectedMs, 0u);
    EXPECT_EQ(commands().subcommands(),
              (std::vector<uint8_t>{ata_smart::kReadData, ata_smart::kEnableOperations}));
    EXPECT_EQ(reports_.taken(),
              (std::vector<ReportRecord>{{ReportKind::kWarning, "SMART включен"}}));
}

TEST_F(CaptiveSelfTest, SMARTThatDoesNotAnswerIsToldOnce) {
    struct Case {
        const char* driveLines;
        uint8_t sabotaged;
        Sabotage how;
    };
    const Case cases[] = {
        {"", ata_smart::kReadData, Sabotage::kStayBusy},  // probe given up
        {"", ata_smart::kReadData, Sabotage::kNoData},    // its sector never came
        {"smart-enabled no", ata_smart::kEnableOperations, Sabotage::kStayBusy},  // switch given up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.sabotaged));
        bootOnManualClock(c.driveLines);
        commands().sabotage = sabotageSubcommand(c.sabotaged, c.how);
        uint64_t expectedMs = 1;
        EXPECT_EQ(smartPrepareSelfTest(currentDrive(), SelfTestKind::kShort, expectedMs), 0);
        EXPECT_EQ(reports_.taken(),
                  (std::vector<ReportRecord>{{ReportKind::kError, "Ошибка включения SMART"}}));
    }
}

TEST_F(CaptiveSelfTest, TheTimeGoesToTheWindowWhileTheDriveIsBusy) {
    // Ten minutes of the drive's time: many BIOS ticks.
    bootOnManualClock("short-test-minutes 10");
    ProgressRecorder monitor;
    EXPECT_EQ(smartRunCaptiveTest(currentDrive(), SelfTestKind::kShort, &monitor, 600000),
              E::kDone);
    ASSERT_FALSE(monitor.calls.empty());
    // The first before the drive is waited for; the total is what was expected, throughout.
    EXPECT_EQ(monitor.calls.front(), (std::pair<uint64_t, uint64_t>{0, 600000}));
    uint64_t last = 0;
    for (const auto& [done, total] : monitor.calls) {
        EXPECT_EQ(total, 600000u);
        EXPECT_GE(done, last);
        last = done;
    }
    // From the first tick on (where the timer's phase puts it), one call a BIOS tick with the
    // machine time gone, seen at the next status read (a read of the busy drive takes up to
    // 2 ms), the last within a tick of the drive's ten minutes.
    constexpr double kTickMs = 1000.0 / 18.2065;
    for (size_t i = 2; i < monitor.calls.size(); ++i) {
        EXPECT_NEAR(double(monitor.calls[i].first - monitor.calls[i - 1].first), kTickMs, 3.0) << i;
    }
    EXPECT_LE(last, 600000u);
    EXPECT_GT(double(last), 600000 - kTickMs - 3.0);
}

}  // namespace
