// The captive self-tests on the virtual PC and their verdicts: every group of execution status
// codes, the captive command's ERR, Esc with the reset that follows it, and a status sector that
// cannot be read.
#include "smart/smart_self_test.h"

#include <gtest/gtest.h>

#include "ata/scripted_keys.h"
#include "services/ata_codes.h"
#include "sim/smart_state.h"
#include "smart/smart_command.h"
#include "smart_fixture.h"
#include "tv/cp866.h"

namespace {

using V = SelfTestVerdict;

// The first column is what smartRunCaptiveTest returned: 0 for a test that ended without error, 1
// for ERR, -1 for Esc. It outranks the status. With -1 the verdict is "aborted" even for 0x70, and
// with 1 a status of 0x00 or 0xF9 still means "failed", while 0x20 stays "aborted". With 0 the
// upper nibble decides: 0x29 gives nibble 2 and "aborted", 0x82 gives nibble 8 and "failed".
TEST(SelfTestVerdictTable, UpperNibbleOfTheStatusAndTheCaptiveResult) {
    struct Case {
        int captive;
        uint8_t status;
        V verdict;
    };
    const Case cases[] = {
        {0, 0x00, V::kPassed},
        {0, 0x0F, V::kPassed},  // the low nibble is no verdict
        {0, 0x10, V::kAborted},
        {0, 0x20, V::kAborted},
        {0, 0x29, V::kAborted},
        {0, 0x30, V::kFailed},
        {0, 0x40, V::kFailed},
        {0, 0x50, V::kFailed},
        {0, 0x60, V::kFailed},
        {0, 0x73, V::kFailed},
        {0, 0x80, V::kFailed},
        {0, 0x82, V::kFailed},  // handling damage: byte 362 would have said "passed"
        {0, 0x90, V::kUndetermined},
        {0, 0xE0, V::kUndetermined},
        {0, 0xF4, V::kUndetermined},  // still running
        {1, 0x00, V::kFailed},
        {1, 0x75, V::kFailed},
        {1, 0xF9, V::kFailed},
        {1, 0x20, V::kAborted},
        {-1, 0x00, V::kAborted},
        {-1, 0xF5, V::kAborted},
        {-1, 0x70, V::kAborted},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selfTestVerdict(c.captive, c.status), c.verdict)
            << "captive " << c.captive << " status " << std::hex << int(c.status);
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
        // Booted anew in each round: the checks below count on exactly one command sent and on the
        // first record of an empty log.
        bootFast("short-test-minutes 1\nextended-test-minutes 2");
        EXPECT_EQ(smartRunCaptiveTest(c.kind), 0);
        // Counted before smartReadSelfTestResult, which sends a READ DATA of its own.
        ASSERT_EQ(commands().sent.size(), 1u);
        EXPECT_EQ(commands().sent[0].features, ata_smart::kExecuteOfflineImmediate);
        EXPECT_EQ(commands().sent[0].lbaLow, c.lbaLow);
        EXPECT_EQ(commands().sent[0].count, 0);
        SelfTestResult result;
        ASSERT_EQ(smartReadSelfTestResult(0, result), 1);
        EXPECT_EQ(result.verdict, V::kPassed);
        EXPECT_EQ(result.executionStatus, 0x00);
        EXPECT_FALSE(result.checksumBad);
        // Byte 508 of the self-test log is the number of the latest record. Record 1 begins at
        // byte 2, and its first byte repeats the LBA low value that started the test.
        EXPECT_EQ(selfTestLog()[508], 1);
        EXPECT_EQ(selfTestLog()[2], c.lbaLow);
        EXPECT_TRUE(reports_.taken().empty());
    }
}

TEST_F(CaptiveSelfTest, ATestThatReachesABadSectorFails) {
    // The short test reads the first hundredth of the surface: 10000 sectors.
    for (SelfTestKind kind : {SelfTestKind::kShort, SelfTestKind::kExtended}) {
        // Sector 5000 lies within reach of both kinds, so one defect serves the short and the
        // extended test.
        bootFast("short-test-minutes 1\nextended-test-minutes 2\ndefect unc 5000");
        const int captive = smartRunCaptiveTest(kind);
        EXPECT_EQ(captive, 1);  // a captive test that fails ends with ERR
        SelfTestResult result;
        ASSERT_EQ(smartReadSelfTestResult(captive, result), 1);
        EXPECT_EQ(result.verdict, V::kFailed);
        // Only the code from the upper nibble is compared. The low nibble tells how much of the
        // test was left, which depends on where the bad sector stopped it.
        EXPECT_EQ(selfTestStatusCode(result.executionStatus), 7);  // read element failed
    }
}

TEST_F(CaptiveSelfTest, EscEndsTheWaitAndTheResetMakesTheDriveAnswerAgain) {
    // At this time scale the test can't end by itself while the case runs, so a return from the
    // wait must come from the key.
    boot("extended-test-minutes 600", 1.0);  // ten hours, in real time
    ScriptedKeys keys;
    keys.press(27);
    EXPECT_EQ(smartRunCaptiveTest(SelfTestKind::kExtended), -1);
    EXPECT_EQ(keys.left(), 0u);
    // Both the test and the busy state must be gone, or the READ DATA that follows would find a
    // drive that does not answer.
    EXPECT_FALSE(drive().selfTest().has_value());
    EXPECT_FALSE(drive().busy());
    SelfTestResult result;
    // The -1 alone already makes the verdict "aborted". The status code is checked apart from it,
    // because it comes from the drive and shows that the reset reached it.
    ASSERT_EQ(smartReadSelfTestResult(-1, result), 1);
    EXPECT_EQ(result.verdict, V::kAborted);
    EXPECT_EQ(selfTestStatusCode(result.executionStatus), 2);  // interrupted by a reset
    EXPECT_TRUE(reports_.taken().empty());
}

TEST_F(CaptiveSelfTest, OtherKeysDoNotEndTheWait) {
    bootFast("short-test-minutes 1");
    ScriptedKeys keys;
    keys.press('x');
    keys.press(13);
    EXPECT_EQ(smartRunCaptiveTest(SelfTestKind::kShort), 0);
    // Both keys were taken from the queue and ignored: the wait reads the keyboard but ends early
    // for Esc alone.
    EXPECT_EQ(keys.left(), 0u);
}

TEST_F(CaptiveSelfTest, AStatusSectorThatCannotBeReadIsNoVerdict) {
    for (Sabotage how : {Sabotage::kReject, Sabotage::kNoData, Sabotage::kStayBusy}) {
        SCOPED_TRACE(int(how));
        bootFast("short-test-minutes 1");
        ASSERT_EQ(smartRunCaptiveTest(SelfTestKind::kShort), 0);
        // Set only after the captive test has passed, and for READ DATA alone, so the failure can
        // come from nothing but the reading of the status.
        commands().sabotage = sabotageSubcommand(ata_smart::kReadData, how);
        SelfTestResult result;
        EXPECT_EQ(smartReadSelfTestResult(0, result), 0);
        // taken() also empties the recorder, so each round has to produce its own single report.
        EXPECT_EQ(reports_.taken(),
                  (std::vector<ReportRecord>{{ReportKind::kError, "Ошибка чтения состояния"}}));
    }
}

TEST_F(CaptiveSelfTest, ACaptiveCommandTheDriveRejectsIsAFailure) {
    // The drive aborts the command at once. The caller gets the same 1 as from a test that ran and
    // failed.
    boot("smart-enabled no");  // everything but ENABLE OPERATIONS aborts
    const int captive = smartRunCaptiveTest(SelfTestKind::kShort);
    EXPECT_EQ(captive, 1);
    // The status is given by hand, since READ DATA would be aborted too while SMART is off. ERR
    // must win over a status that says "passed".
    EXPECT_EQ(selfTestVerdict(captive, 0x00), V::kFailed);
}

}  // namespace
