/*
 * Runs a drive's built-in self-test with one command that lasts as long as the test, then judges
 * it from how that command ended and from the status byte in the SMART data sector. The order of
 * calls is smartPrepareSelfTest, smartRunCaptiveTest, smartReadSelfTestResult. The first yields
 * the expected time that the second passes on to its monitor; the CaptiveEnd of the second goes
 * into the third, because the status byte alone may describe an earlier test. No state is shared
 * beyond the drive and these values.
 */
#include "smart/smart_self_test.h"

#include "ata/ata_codes.h"
#include "services/job_time.h"
#include "services/report.h"
#include "services/task_monitor.h"
#include "smart/smart_command.h"
#include "smart/smart_switches.h"
#include "text/cp866.h"

namespace {

// SRST held this long is enough for every drive; the wait for BSY afterwards does the rest.
constexpr unsigned kResetMs = 20;
constexpr uint64_t kMsPerMinute = 60000;

}  // namespace

unsigned selfTestExpectedMinutes(const uint8_t* data, SelfTestKind kind) {
    if (kind == SelfTestKind::kShort) return data[smart_data::kShortTestMinutes];
    const uint8_t minutes = data[smart_data::kExtendedTestMinutes];
    if (minutes != 0xFF) return minutes;
    // The word is little-endian: bytes 2Ch 01h give 012Ch, 300 minutes, which the single byte
    // could not hold.
    return data[smart_data::kExtendedTestMinutesWord] |
           (data[smart_data::kExtendedTestMinutesWord + 1] << 8);
}

CaptiveEnd smartRunCaptiveTest(DriveHandle& drive, SelfTestKind kind, TaskMonitor* monitor,
                               uint64_t expectedMs) {
    const uint8_t test = kind == SelfTestKind::kShort ? ata_smart::kShortSelfTestCaptive
                                                      : ata_smart::kExtendedSelfTestCaptive;
    const JobTime clock;
    WaitTick eachTick;
    if (monitor) {
        monitor->progress(0, expectedMs);
        // The lambda holds clock, monitor and expectedMs by reference, all of them local to this
        // call, so it must not be kept after smartCommandLong returns.
        eachTick = [&] { monitor->progress(clock.elapsedMs(), expectedMs); };
    }
    switch (smartCommandLong(drive, ata_smart::kExecuteOfflineImmediate, 0, test, eachTick)) {
        case -1:
            // A captive test ignores every command while it runs; only a reset ends it.
            drive.softReset(kResetMs);
            drive.waitOrAsk(DriveCondition::kNotBusy);
            return CaptiveEnd::kStopped;
        case 1:
            // ERR alone does not tell a failed test from a refused command. The signature belongs
            // to the command just ended, so no other command may go to the drive before it is
            // read.
            return smartFailureSignature(drive) ? CaptiveEnd::kFailed : CaptiveEnd::kRefused;
        default:
            return CaptiveEnd::kDone;
    }
}

int smartPrepareSelfTest(DriveHandle& drive, SelfTestKind kind, uint64_t& expectedMs) {
    expectedMs = 0;
    uint8_t data[kSmartSectorBytes];
    // `data` holds a whole sector only after kWasOn, so no other case may take a time from it;
    // there expectedMs stays 0.
    switch (smartSwitchOn(drive, data)) {
        case SmartOnStep::kWasOn:
            expectedMs = selfTestExpectedMinutes(data, kind) * kMsPerMinute;
            return 1;
        case SmartOnStep::kSwitchedOn:
        case SmartOnStep::kSwitchFailed:
            // A drive that failed to switch on goes on and refuses the test itself.
            return 1;
        case SmartOnStep::kNoAnswer:
            reportError(cp866("Ошибка включения SMART"));
            return 0;
        case SmartOnStep::kLeftBusy:
            return 0;  // told already
    }
    return 0;
}

// The order of the tests matters. A stop by the user wins over whatever the status byte says, and
// an abort code wins over the failure signature. Status 73h after kDone has code 7 and is a
// failure; F9h has code 15 and falls through to undetermined, as does code 0 after kRefused.
SelfTestVerdict selfTestVerdict(CaptiveEnd end, uint8_t executionStatus) {
    const uint8_t code = selfTestStatusCode(executionStatus);
    if (end == CaptiveEnd::kStopped || code == 1 || code == 2) return SelfTestVerdict::kAborted;
    if ((code >= 3 && code <= 8) || end == CaptiveEnd::kFailed) return SelfTestVerdict::kFailed;
    if (code == 0 && end == CaptiveEnd::kDone) return SelfTestVerdict::kPassed;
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

int smartReadSelfTestResult(DriveHandle& drive, CaptiveEnd end, SelfTestResult& result) {
    if (end == CaptiveEnd::kRefused) {
        // The status byte still tells of whatever test ran before: no verdict of this one.
        reportError(cp866("Накопитель отказался выполнять тест"));
        return 0;
    }
    uint8_t data[kSmartSectorBytes];
    if (smartCommand(drive, ata_smart::kReadData, 0, 0) != 0 || smartReadSector(drive, data) != 1) {
        reportError(cp866("Ошибка чтения состояния"));
        return 0;
    }
    result.executionStatus = data[smart_data::kSelfTestStatus];
    // A bad checksum does not stop the judging: it is only passed on, and the verdict still comes
    // from the same sector.
    result.checksumBad = !smartChecksumOk(data);
    result.verdict = selfTestVerdict(end, result.executionStatus);
    return 1;
}
