#include "smart/offline_self_test.h"

#include <algorithm>
#include <atomic>

#include "ata/ata_codes.h"
#include "ata/drive_handle.h"
#include "services/task_monitor.h"
#include "smart/smart_command.h"
#include "smart/smart_switches.h"

namespace {

constexpr uint64_t kMsPerMinute = 60000;
constexpr uint8_t kRunning = 0x0F;
// Failed status reads in a row before the drive counts as gone: one may be lost to a drive
// that is slow to answer while it tests.
constexpr int kLooksLost = 3;

// Byte 363 of a fresh SMART data sector; false when the sector could not be read.
bool readExecutionStatus(DriveHandle& drive, uint8_t& status) {
    uint8_t data[kSmartSectorBytes];
    if (smartCommand(drive, ata_smart::kReadData, 0, 0) != 0 || smartReadSector(drive, data) != 1)
        return false;
    status = data[smart_data::kSelfTestStatus];
    return true;
}

// Sleeps `ms` of machine time in slices, asking for a stop after each; true when one came.
bool sleepUnlessStopped(DriveHandle& drive, const OfflineTestTiming& timing, TaskMonitor& monitor,
                        uint64_t& waitedMs) {
    const uint32_t slice = std::max<uint32_t>(timing.stopCheckMs, 1);
    for (uint32_t slept = 0; slept < timing.pollMs;) {
        if (monitor.stopRequested()) return true;
        const uint32_t step = std::min(slice, timing.pollMs - slept);
        drive.pause(step);
        slept += step;
        waitedMs += step;
    }
    return monitor.stopRequested();
}

// After a stop, the abort and the reads that follow must run to their end: the stop flag of an
// unattended handle ends its waits where Esc would, so it is set aside while this lives.
class StopFlagAside {
  public:
    explicit StopFlagAside(DriveHandle& drive) : drive_(drive), flag_(drive.stopFlag()) {
        if (drive_.unattended()) drive_.runUnattended(nullptr);
    }
    ~StopFlagAside() {
        if (drive_.unattended()) drive_.runUnattended(flag_);
    }
    StopFlagAside(const StopFlagAside&) = delete;
    StopFlagAside& operator=(const StopFlagAside&) = delete;

  private:
    DriveHandle& drive_;
    const std::atomic<bool>* flag_;
};

void abortTest(DriveHandle& drive, OfflineTestResult& result) {
    // A status read that the stop cut short may have left the drive busy with it.
    drive.waitOrAsk(DriveCondition::kNotBusy);
    smartCommand(drive, ata_smart::kExecuteOfflineImmediate, 0, ata_smart::kAbortSelfTest);
    readExecutionStatus(drive, result.executionStatus);
}

}  // namespace

unsigned offlineTestPercentDone(uint8_t executionStatus) {
    if (selfTestStatusCode(executionStatus) != kRunning) return 100;
    const unsigned left = std::min<unsigned>(executionStatus & 0x0F, 10);
    return 100 - left * 10;
}

OfflineTestResult runOfflineSelfTest(DriveHandle& drive, SelfTestKind kind, TaskMonitor& monitor,
                                     OfflineTestTiming timing) {
    OfflineTestResult result;
    uint8_t data[kSmartSectorBytes];
    const SmartOnStep on = smartSwitchOnSilently(drive, data);
    if (!smartAnswered(on)) return result;
    if (on == SmartOnStep::kWasOn) {
        result.expectedMs = selfTestExpectedMinutes(data, kind) * kMsPerMinute;
    }
    // A drive whose SMART would not switch on goes on and refuses the test itself.

    const uint8_t test =
        kind == SelfTestKind::kShort ? ata_smart::kShortSelfTest : ata_smart::kExtendedSelfTest;
    switch (smartRun(drive, ata_smart::kExecuteOfflineImmediate, 0, test)) {
        case SmartOutcome::kDone:
            break;
        case SmartOutcome::kError:
            result.end = OfflineTestEnd::kRefused;
            result.errorRegister = drive.error();
            return result;
        case SmartOutcome::kAbandoned:
            return result;
    }

    const uint64_t overdueMs = result.expectedMs * 3 + 10 * kMsPerMinute;
    monitor.progress(0, 100);
    int lost = 0;
    for (;;) {
        if (sleepUnlessStopped(drive, timing, monitor, result.waitedMs)) {
            result.end = OfflineTestEnd::kStopped;
            break;
        }
        uint8_t status = 0;
        if (!readExecutionStatus(drive, status)) {
            if (++lost < kLooksLost) continue;
            result.end = OfflineTestEnd::kNoAnswer;
            return result;
        }
        lost = 0;
        result.executionStatus = status;
        monitor.progress(offlineTestPercentDone(status), 100);
        if (selfTestStatusCode(status) != kRunning) {
            result.end = OfflineTestEnd::kCompleted;
            break;
        }
        if (result.expectedMs != 0 && result.waitedMs > overdueMs) {
            result.end = OfflineTestEnd::kOverdue;
            break;
        }
    }
    const StopFlagAside aside(drive);
    if (result.end != OfflineTestEnd::kCompleted) abortTest(drive, result);
    result.verdict = selfTestVerdict(
        result.end == OfflineTestEnd::kCompleted ? CaptiveEnd::kDone : CaptiveEnd::kStopped,
        result.executionStatus);
    SmartLog log;
    result.logRead = readSmartLogSilently(drive, ata_smart::kSelfTestLog, log);
    if (*result.logRead == SmartLogRead::kRead) result.log = log;
    return result;
}
