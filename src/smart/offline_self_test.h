// The drive's short or extended self-test in off-line mode, for a job on a handle of its own:
// EXECUTE OFF-LINE IMMEDIATE 01h/02h returns at once and the drive tests in the background; the
// job reads the SMART data sector now and then and watches the self-test execution status
// (byte 363: the result in the upper nibble, Fh while it runs, the tenths left in the lower
// one). Between two looks it sleeps on the machine's clock, so an hour-long test costs no CPU
// and holds nothing of another drive. A stop request aborts the test (subcommand 7Fh). Nothing
// here speaks to the user: the result says how it went.
#pragma once

#include <cstdint>
#include <optional>

#include "smart/smart_logs.h"
#include "smart/smart_self_test.h"

class DriveHandle;
class TaskMonitor;

enum class OfflineTestEnd {
    kCompleted,  // the status left Fh: the test ended by itself (passed, failed, or aborted)
    kRefused,    // ERR on EXECUTE OFF-LINE IMMEDIATE: the drive did not start the test
    kStopped,    // the stop request came first; the test was aborted
    kNoAnswer,   // SMART could not be switched on, or a command or the status read was given up
    kOverdue,    // still running long past the time the drive gave for it; aborted
};

struct OfflineTestTiming {
    // Machine time between two reads of the status, and the slice of it after which the stop
    // request is looked at again.
    uint32_t pollMs = 10000;
    uint32_t stopCheckMs = 250;
};

struct OfflineTestResult {
    OfflineTestEnd end = OfflineTestEnd::kNoAnswer;
    SelfTestVerdict verdict = SelfTestVerdict::kUndetermined;
    uint8_t executionStatus = 0;  // byte 363 as last read
    uint8_t errorRegister = 0;    // kRefused: what the drive answered (ABRT for a refusal)
    uint64_t expectedMs = 0;      // the drive's own estimate; 0 when it gave none
    uint64_t waitedMs = 0;        // machine time slept between the looks
    // The self-test log as read after the test; absent when it could not be read (or the
    // test never started). Its newest descriptor is the one this test wrote.
    std::optional<SmartLog> log;
    std::optional<SmartLogRead> logRead;
};

// Runs the test on `drive`. progress(percent done, 100) goes to `monitor` after each look (from
// the remaining tenths); its stopRequested() is asked every timing.stopCheckMs of sleep. A
// test that runs on for three times its expected duration plus ten minutes is aborted.
OfflineTestResult runOfflineSelfTest(DriveHandle& drive, SelfTestKind kind, TaskMonitor& monitor,
                                     OfflineTestTiming timing = {});

// The percent done of a running test's status byte (its remaining tenths), 100 once ended.
unsigned offlineTestPercentDone(uint8_t executionStatus);
