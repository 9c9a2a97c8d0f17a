// What the unattended jobs found, drive by drive, for the reports to write: a plain value that
// the job runner fills from the Parts' own records (IDENTIFY words, the SMART sectors and logs,
// a verify run's defect lists, the speed steps) and that the text, JSON and Prometheus writers
// read. No windows and no drive access here.
//
// Texts (model strings, error messages) are held as the program holds every text, in CP866;
// the writers convert them to UTF-8. Data a job did not get is an empty std::optional, never a
// zero: a drive whose native maximum could not be read has no native maximum, not 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "smart/smart_self_test.h"
#include "surface/defect_list.h"

enum class JobKind { kPassport, kSmart, kVerify, kSpeed, kSelfTestShort, kSelfTestExtended };

// The job's name on the command line and in the reports: "passport", "smart", "verify",
// "speed", "selftest-short", "selftest-extended".
const char* jobName(JobKind kind);
// The job of a name, compared whole and case-sensitively; empty for an unknown name.
std::optional<JobKind> jobKindFromName(std::string_view name);

// How a job ended on one drive.
enum class JobState {
    kRan,      // ran to its end (what it found is in its data)
    kFailed,   // could not run, or gave up: `error` says why
    kStopped,  // SIGINT/SIGTERM or a full list stopped it; its data is what it got to
};

// One feature set of IDENTIFY words 82-87: whether the drive has it and, where the drive
// reports it, whether it is on (48-bit addressing has no "on").
struct FeatureState {
    bool supported = false;
    std::optional<bool> enabled;
};

// The passport: the IDENTIFY data decoded as the passport window decodes it.
struct PassportResult {
    std::string model, serial, firmware;   // CP866, as IDENTIFY gives them, spaces trimmed
    uint64_t lba28Sectors = 0;             // words 60-61
    std::optional<uint64_t> lba48Sectors;  // words 100-103; absent without 48-bit addressing
    // READ NATIVE MAX ADDRESS (EXT): the last LBA the drive has; absent when the host protected
    // area is not supported or not enabled, or when the drive did not answer.
    std::optional<uint64_t> nativeMax;
    // Whether a host protected area hides sectors (the native maximum is beyond the last
    // sector IDENTIFY counts); known only with the native maximum.
    std::optional<bool> hpaActive;
    std::optional<int> ataMajor;           // the highest ATA-n of word 80; absent when not reported
    int pioMax = 2;                        // 2, 3 or 4 (words 53 and 64)
    std::optional<int> mwdmaMax, udmaMax;  // the highest mode the drive offers
    std::optional<int> mwdmaCurrent, udmaCurrent;  // the mode selected now
    std::optional<uint8_t> acousticLevel;          // word 94's current value, 80h-FEh
    struct Features {
        FeatureState smart, security, powerManagement, writeCache, lookAhead, hpa, apm, aam, lba48;
    } features;
    // Word 128, read only when the security feature set is supported.
    struct Security {
        bool enabled = false, locked = false, frozen = false, countExpired = false;
        bool enhancedErase = false;
        bool levelMaximum = false;  // the master password's level: maximum, else high
    };
    std::optional<Security> security;
};

struct SmartAttributeResult {
    uint8_t id = 0;
    std::string name;  // the program's name for the identifier; empty for one it does not know
    uint16_t flags = 0;
    uint8_t value = 0, worst = 0;
    std::optional<uint8_t> threshold;  // absent when the threshold sector could not be read
    uint64_t raw = 0;                  // the six raw bytes, lowest first: 48 bits
};

// A self-test log descriptor (log 06h), record `number` of 1..21.
struct SelfTestLogEntry {
    unsigned number = 0;
    uint8_t mode = 0;  // the LBA low of the command that ran it
    // The execution status: the result in the upper nibble, the tenths left in the lower.
    uint8_t status = 0;
    uint16_t lifetimeHours = 0;
    // Where a failed test stopped: its checkpoint and the first failing LBA (28 bits). Only for a
    // status that reports a failure, as the log dialog shows them.
    std::optional<uint8_t> checkpoint;
    std::optional<uint32_t> failingLba;
};

// A summary error log record (log 01h), record `number` of 1..5: the registers when the error
// was reported.
struct ErrorLogEntry {
    unsigned number = 0;
    uint8_t error = 0, count = 0, device = 0, status = 0;
    uint32_t lba = 0;   // LBA low, mid, high and the device register's low nibble
    uint8_t state = 0;  // the drive's state when it happened
    uint16_t lifetimeHours = 0;
};

struct SmartResult {
    std::optional<uint16_t> revision;  // the attribute map's revision, bytes 0-1
    std::vector<SmartAttributeResult> attributes;
    bool dataChecksumBad = false, thresholdsChecksumBad = false;
    // The SMART RETURN STATUS answer: true when the drive says a threshold is exceeded; absent
    // when it gave neither signature.
    std::optional<bool> returnStatusFailing;
    // Absent when the log could not be read; empty when the drive's log is empty. Newest first.
    std::optional<std::vector<SelfTestLogEntry>> selfTestLog;
    std::optional<std::vector<ErrorLogEntry>> errorLog;
};

// An attribute at or below its threshold. A threshold of 0 means that the attribute never fails.
bool smartAttributeFailing(const SmartAttributeResult& attribute);
// The health verdict: an attribute at or below its threshold, or RETURN STATUS saying so.
bool smartSaysFailing(const SmartResult& smart);

// The two verify passes. Pass 1 lists blocks of 256 sectors by their first LBA with the error
// register's code, kAtaTimeoutCode for a block that was slow (kept the drive busy past the
// limit); pass 2 lists single sectors the same way.
struct VerifyResult {
    uint64_t start = 0, end = 0;  // the range; the passes stop before `end`
    bool lba48 = false;
    // The limits in ms per block and per sector; absent when the time limit was off.
    std::optional<double> pass1LimitMs, pass2LimitMs;
    bool limitsMeasured = false;  // taken from the drive's own speed
    std::vector<DefectEntry> pass1;
    std::optional<std::vector<DefectEntry>> pass2;  // absent when pass 2 did not run
};

// What pass 1 found: blocks that ended with ERR, blocks that were slow.
int verifyFailedBlocks(const VerifyResult& verify);
int verifySlowBlocks(const VerifyResult& verify);

// One command of the speed map: 256 sectors from `lba`.
struct SpeedEntry {
    uint64_t lba = 0;
    double ms = 0;
    std::optional<double> mbPerSecond;  // absent for a command that failed
    std::optional<uint16_t> error;      // the error code; kAtaTimeoutCode when it kept busy
};

struct SpeedResult {
    uint64_t start = 0, end = 0;
    bool readMode = false;  // READ SECTORS, else READ VERIFY SECTORS
    std::vector<SpeedEntry> entries;
    std::optional<std::string> pngPath;  // where the picture went (UTF-8 path); absent: none
};

struct SelfTestJobResult {
    SelfTestVerdict verdict = SelfTestVerdict::kUndetermined;
    uint8_t executionStatus = 0;               // SMART data byte 363 at the end
    std::optional<SelfTestLogEntry> logEntry;  // the descriptor the test wrote
};

using JobData = std::variant<std::monostate, PassportResult, SmartResult, VerifyResult, SpeedResult,
                             SelfTestJobResult>;

struct JobResult {
    JobKind kind = JobKind::kPassport;
    JobState state = JobState::kRan;
    std::string error;                   // CP866: why it could not run (kFailed)
    std::optional<uint64_t> reachedLba;  // kStopped: the LBA it got to and did not finish
    std::optional<uint64_t> durationMs;  // on the machine's clock
    std::optional<int64_t> endTime;      // when it ended, seconds since 1970 (UTC)
    JobData data;                        // the kind's own result, or nothing
};

struct DriveResult {
    std::string name;  // as given on the command line: "s", "170:376:slave", "/dev/sda"
    // From IDENTIFY (CP866, trimmed); absent when the drive did not answer it.
    std::optional<std::string> model, serial, firmware;
    // Why the drive was left alone (an ATAPI device that --drive=all found): its jobs were not
    // run and it counts as nothing found.
    std::optional<std::string> skipped;
    std::vector<JobResult> jobs;  // in the order given
};

struct JobReport {
    MachineChoice machine = MachineChoice::kVirtualPc;
    std::vector<std::string> arguments;  // the command line after the program's name
    std::optional<int64_t> time;         // when the report was made, seconds since 1970
    std::vector<DriveResult> drives;
};

// The exit status of a run, as bits, for the runner to end with:
//   0                         every job ran on every drive and found nothing;
//   kJobExitNotRun (4)        a job could not run on a drive, was stopped before its end, or
//                             a self-test was aborted or ended undetermined;
//   kJobExitDefects (8)       a verify listed a failed or slow block or sector, or a speed step
//                             failed;
//   kJobExitFailing (16)      SMART says failing (an attribute at or below its threshold, or
//                             RETURN STATUS), a self-test job failed, or the newest entry of the
//                             self-test log reports a failure.
// The bits add up (a failing drive with defects ends 24). A skipped drive sets none. The
// runner's own statuses are 2 for a bad command line and 1 when the machine cannot start; the
// bits above never make either.
constexpr int kJobExitNotRun = 4, kJobExitDefects = 8, kJobExitFailing = 16;
int jobExitStatus(const JobReport& report);
