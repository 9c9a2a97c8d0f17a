// The drive's own short or extended self-test in captive mode (the drive stays busy until the
// test ends), and the verdict read back from the SMART data sector afterwards.
#pragma once

#include <cstdint>

class DriveHandle;
class TaskMonitor;

enum class SelfTestKind { kShort, kExtended };

enum class SelfTestVerdict { kPassed, kAborted, kFailed, kUndetermined };

// The upper nibble of a self-test execution status (data byte 363, a self-test log
// descriptor's status byte): 0 completed without error, 1 aborted by the host, 2 interrupted by
// a reset, 3-8 a failure, Fh still running; the lower nibble is the tenths left.
constexpr uint8_t selfTestStatusCode(uint8_t status) {
    return static_cast<uint8_t>(status >> 4);
}

// How the captive command ended.
enum class CaptiveEnd {
    kDone,     // BSY cleared without ERR: the test ran to its end
    kFailed,   // ERR with the failure signature F4h/2Ch: the test ran and failed
    kRefused,  // ERR without it: the drive never started the test
    kStopped,  // the user pressed Esc; the drive was reset
};

namespace smart_data {
constexpr unsigned kOfflineStatus = 362;
constexpr unsigned kSelfTestStatus = 363;
// Recommended polling times in minutes: short, extended (FFh: the word at 375-376 holds it).
constexpr unsigned kShortTestMinutes = 372;
constexpr unsigned kExtendedTestMinutes = 373;
constexpr unsigned kExtendedTestMinutesWord = 375;
}  // namespace smart_data

// How long the drive expects the test to take, from its SMART data sector, in minutes.
unsigned selfTestExpectedMinutes(const uint8_t* data, SelfTestKind kind);

// EXECUTE OFF-LINE IMMEDIATE, captive. After Esc the drive is reset and waited for, so that it
// answers again. With a `monitor`, progress(elapsed ms, expectedMs) goes to it when the command
// is sent and then once a BIOS tick while the drive is busy (expectedMs 0: not known).
CaptiveEnd smartRunCaptiveTest(DriveHandle& drive, SelfTestKind kind,
                               TaskMonitor* monitor = nullptr, uint64_t expectedMs = 0);

// The step before the test: SMART switched on (smartSwitchOn, with its messages) and the time
// the drive expects the test to take, in `expectedMs` (0 when SMART was off: the probe's
// sector was not read). 0 when the drive did not answer, told "Ошибка включения SMART" once.
int smartPrepareSelfTest(DriveHandle& drive, SelfTestKind kind, uint64_t& expectedMs);

struct SelfTestResult {
    SelfTestVerdict verdict = SelfTestVerdict::kUndetermined;
    uint8_t executionStatus = 0;  // data byte 363
    bool checksumBad = false;
};

// Reads the data sector after the test and judges it with the captive command's end. 0 with
// the error "Ошибка чтения состояния" when the sector cannot be read whole, and 0 with
// "Накопитель отказался выполнять тест" (nothing read) when the drive refused the command.
int smartReadSelfTestResult(DriveHandle& drive, CaptiveEnd end, SelfTestResult& result);

// The verdict: Esc or an abort/reset status -> aborted; a failure status, or a test that ended
// with the failure signature -> failed; 0 -> passed; anything else (still running, reserved, or
// a refused command) undetermined.
SelfTestVerdict selfTestVerdict(CaptiveEnd end, uint8_t executionStatus);

// The texts of the result dialog (CP866).
const char* selfTestVerdictText(SelfTestVerdict verdict);
