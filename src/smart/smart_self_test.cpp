/*
 * Runs a captive self-test and afterwards works out how it ended from two sources: the result of
 * the command itself and the status byte in the drive's data sector. The caller keeps the value
 * from smartRunCaptiveTest and hands it to smartReadSelfTestResult, because the sector alone
 * cannot tell that the user left the wait.
 */
#include "smart/smart_self_test.h"

#include "ata/ata_registers.h"
#include "ata/ata_wait.h"
#include "services/ata_codes.h"
#include "services/report.h"
#include "smart/smart_command.h"
#include "tv/cp866.h"

namespace {

// SRST held this long is enough for every drive; the wait for BSY afterwards does the rest.
constexpr unsigned kResetMs = 20;

}  // namespace

int smartRunCaptiveTest(SelfTestKind kind) {
    const uint8_t test = kind == SelfTestKind::kShort ? ata_smart::kShortSelfTestCaptive
                                                      : ata_smart::kExtendedSelfTestCaptive;
    const int result = smartCommandLong(ata_smart::kExecuteOfflineImmediate, 0, test);
    if (result == -1) {
        // A captive test ignores every command while it runs; only a reset ends it.
        ataSoftReset(kResetMs);
        ataWaitNotBusy();
    }
    return result;
}

SelfTestVerdict selfTestVerdict(int captiveResult, uint8_t executionStatus) {
    const uint8_t code = selfTestStatusCode(executionStatus);
    // The order of the tests decides mixed cases. Leaving with Esc (-1) wins over any status, even
    // 00h; a command error (1) with status 00h is a failure; result 0 with status F9h matches
    // nothing and ends as undetermined.
    if (captiveResult == -1 || code == 1 || code == 2) return SelfTestVerdict::kAborted;
    if ((code >= 3 && code <= 8) || captiveResult == 1) return SelfTestVerdict::kFailed;
    if (code == 0) return SelfTestVerdict::kPassed;
    return SelfTestVerdict::kUndetermined;
}

const char* selfTestVerdictText(SelfTestVerdict verdict) {
    switch (verdict) {
        case SelfTestVerdict::kPassed:
            return cp866("Диагностика завершена без ошибок");
        case SelfTestVerdict::kAborted:
            return cp866("Диагностика прервана");
        case SelfTestVerdict::kFailed:
            return cp866("Диагностика завершена с ошибкой");
        case SelfTestVerdict::kUndetermined:
            break;
    }
    return cp866("Hеопределенный результат диагностики");
}

int smartReadSelfTestResult(int captiveResult, SelfTestResult& result) {
    uint8_t data[kSmartSectorBytes];
    // The sector is read only if the command succeeded. On failure `result` is left untouched.
    if (smartCommand(ata_smart::kReadData, 0, 0) != 0 || smartReadSector(data) != 1) {
        reportError(cp866("Ошибка чтения состояния"));
        return 0;
    }
    result.executionStatus = data[smart_data::kSelfTestStatus];
    // A bad checksum is only recorded; the verdict is still formed from the same sector.
    result.checksumBad = !smartChecksumOk(data);
    result.verdict = selfTestVerdict(captiveResult, result.executionStatus);
    return 1;
}
