// The drive's own short or extended self-test in captive mode (the drive stays busy until the
// test ends), and the verdict read back from the SMART data sector afterwards.
#pragma once

#include <cstdint>

enum class SelfTestKind { kShort, kExtended };

enum class SelfTestVerdict { kPassed, kAborted, kFailed, kUndetermined };

// The upper nibble of a self-test execution status (data byte 363, a self-test log
// descriptor's status byte): 0 completed without error, 1 aborted by the host, 2 interrupted by
// a reset, 3-8 a failure, Fh still running; the lower nibble is the tenths left.
constexpr uint8_t selfTestStatusCode(uint8_t status) {
    return static_cast<uint8_t>(status >> 4);
}

// EXECUTE OFF-LINE IMMEDIATE, captive: the result of smartCommandLong (1 ERR, 0 done, -1 Esc).
// After Esc the drive is reset and waited for, so that it answers again.
int smartRunCaptiveTest(SelfTestKind kind);

struct SelfTestResult {
    SelfTestVerdict verdict = SelfTestVerdict::kUndetermined;
    uint8_t executionStatus = 0;  // data byte 363
    bool checksumBad = false;
};

// Reads the data sector after the test and judges it with the captive command's result.
// 0 with the error "Ошибка чтения состояния" when the sector cannot be read whole.
int smartReadSelfTestResult(int captiveResult, SelfTestResult& result);

// The verdict: Esc or an abort/reset status -> aborted; a failure status, or ERR from the
// captive command -> failed; 0 -> passed; anything else (still running, reserved) undetermined.
SelfTestVerdict selfTestVerdict(int captiveResult, uint8_t executionStatus);

// The texts of the result dialog (CP866).
const char* selfTestVerdictText(SelfTestVerdict verdict);

namespace smart_data {
constexpr unsigned kOfflineStatus = 362;
constexpr unsigned kSelfTestStatus = 363;
}  // namespace smart_data
