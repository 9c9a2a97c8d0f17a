#include "app/job_runner.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <map>
#include <thread>

#include "app/job_results_fill.h"
#include "ata/ata_codes.h"
#include "ata/ata_registers.h"
#include "ata/drive_handle.h"
#include "ata/identify_read.h"
#include "ata/passport_lines.h"
#include "services/job_time.h"
#include "services/report.h"
#include "smart/offline_self_test.h"
#include "smart/smart_attribute_table.h"
#include "smart/smart_command.h"
#include "smart/smart_logs.h"
#include "surface/speed_map.h"
#include "surface/verify_scan.h"
#include "text/cp866.h"

namespace {

// Verify blocks and sector size: pass 1 sends 256 sectors a command.
constexpr uint64_t kSectorsPerBlock = 256, kSectorBytes = 512;

// What the drive code reported on this thread while the job in hand ran: the report sink is
// one for the program, so each job thread points it at its own list.
struct ReportRecord {
    ReportKind kind;
    std::string text;
};
thread_local std::vector<ReportRecord>* threadReports = nullptr;

void recordReport(ReportKind kind, const char* text) {
    if (threadReports == nullptr || text == nullptr) return;
    std::string line(text);
    line.erase(0, line.find_first_not_of('\x03'));  // the message boxes' centring mark
    threadReports->push_back({kind, line});
}

// Collects the reports of one step of a job.
class ReportsOfStep {
  public:
    ReportsOfStep() : previous_(threadReports) { threadReports = &records_; }
    ~ReportsOfStep() { threadReports = previous_; }
    ReportsOfStep(const ReportsOfStep&) = delete;
    ReportsOfStep& operator=(const ReportsOfStep&) = delete;
    bool any(ReportKind kind) const {
        return std::any_of(records_.begin(), records_.end(),
                           [kind](const ReportRecord& r) { return r.kind == kind; });
    }
    // The first error reported, or `fallback` (CP866).
    std::string error(const char* fallback) const {
        for (const ReportRecord& r : records_)
            if (r.kind == ReportKind::kError) return r.text;
        return fallback;
    }

  private:
    std::vector<ReportRecord> records_;
    std::vector<ReportRecord>* previous_;
};

void fail(JobResult& result, const std::string& cp866Text) {
    result.state = JobState::kFailed;
    result.error = cp866Text;
}

void runPassport(JobContext& context, JobResult& result) {
    ReportsOfStep reports;
    IdentifyData id;
    if (!readIdentify(context.drive, id, DriveWait::kQuiet)) {
        fail(result, reports.error(cp866("Накопитель не ответил на IDENTIFY")));
        return;
    }
    std::optional<uint64_t> nativeMax;
    if (passportNeedsNativeMax(id)) {
        const uint64_t max = identifyHas48Bit(id)
                                 ? readNativeMax48(context.drive, DriveWait::kQuiet)
                                 : readNativeMax(context.drive, DriveWait::kQuiet);
        if (max != 0) nativeMax = max;
    }
    result.data = passportResult(id, nativeMax);
}

// SMART RETURN STATUS: true when the drive says a threshold is exceeded, false when it says
// not; nothing for a drive that gave neither signature (or refused the command).
std::optional<bool> smartReturnStatus(DriveHandle& drive) {
    if (smartCommand(drive, ata_smart::kReturnStatus, 0, 0) != 0) return std::nullopt;
    const uint8_t mid = drive.readRegister(ata_port::kLbaMid);
    const uint8_t high = drive.readRegister(ata_port::kLbaHigh);
    if (mid == ata_smart::kExceededMid && high == ata_smart::kExceededHigh) return true;
    if (mid == ata_smart::kKeyMid && high == ata_smart::kKeyHigh) return false;
    return std::nullopt;
}

// A log as the report holds it: its records (none when the log is empty), or nothing when it
// could not be read.
template <typename Entry>
std::optional<std::vector<Entry>> readLogEntries(DriveHandle& drive, uint8_t address,
                                                 std::vector<Entry> (*decode)(const SmartLog&)) {
    ReportsOfStep reports;
    SmartLog log;
    if (readSmartLog(drive, address, log)) return decode(log);
    if (reports.any(ReportKind::kError)) return std::nullopt;
    return std::vector<Entry>{};
}

void runSmart(JobContext& context, JobResult& result) {
    SmartResult smart;
    {
        ReportsOfStep reports;
        SmartAttributeSectors sectors;
        if (!readSmartAttributeSectors(context.drive, sectors)) {
            fail(result, reports.error(cp866("Ошибка чтения блока атрибутов")));
            return;
        }
        fillSmartAttributes(smart, sectors, !reports.any(ReportKind::kError));
    }
    if (context.stop) {
        result.state = JobState::kStopped;
        result.data = smart;
        return;
    }
    smart.returnStatusFailing = smartReturnStatus(context.drive);
    smart.selfTestLog = readLogEntries(context.drive, ata_smart::kSelfTestLog, selfTestLogEntries);
    smart.errorLog = readLogEntries(context.drive, ata_smart::kSummaryErrorLog, errorLogEntries);
    result.data = std::move(smart);
}

// The verify passes' watcher: the stop flag, the progress, and the reports into the job.
class JobVerifyObserver : public VerifyObserver {
  public:
    explicit JobVerifyObserver(JobContext& context) : context_(context) {}
    void sectorsDone(uint64_t done, uint64_t total) override {
        context_.progress.done = done;
        context_.progress.total = total;
    }
    bool stopRequested() override { return context_.stop; }
    void tell(ReportKind kind, const char* text) override { recordReport(kind, text); }

  private:
    JobContext& context_;
};

void runVerify(JobContext& context, JobResult& result) {
    DriveHandle& drive = context.drive;
    const JobPlan& plan = context.plan;
    ReportsOfStep reports;
    VerifyRun run;
    run.lba48 = identifyHas48Bit(context.identify);
    run.capacity = scanCapacity(drive, run.lba48);
    run.start = plan.rangeStart.value_or(0) / kSectorsPerBlock * kSectorsPerBlock;
    run.end = std::min(plan.rangeEnd.value_or(run.capacity), run.capacity);
    if (run.start >= run.end) {
        fail(result, cp866("Диапазон LBA вне накопителя"));
        return;
    }
    const bool measured = plan.measure;
    if (measured) {
        const double pass0Ms = measureVerifyTime(drive, 0);
        const double pass1Ms = measureVerifyTime(drive, 1);
        verifyLimitsFromMeasurement(pass0Ms, pass1Ms, run.pass1Limit, run.pass2Limit);
    } else {
        run.pass1Limit = plan.blockMs.value_or(run.pass1Limit);
        run.pass2Limit = plan.sectorMs.value_or(run.pass2Limit);
    }
    // Look-ahead would let a block come from the drive's cache, as in the interactive test.
    ataSetFeatures(drive, ata_feature::kDisableReadLookAhead);
    context.progress.sectors = true;
    JobVerifyObserver observer(context);
    const int pass1 = verifyPass1(drive, run, observer);
    bool pass2Ran = false;
    if (pass1 == 1 && run.count1 > 0 && !context.stop) {
        context.progress.done = 0;
        pass2Ran = true;
        verifyPass2(drive, run, observer);
    }
    if (run.stoppedAt) {
        result.state = JobState::kStopped;
        result.reachedLba = run.stoppedAt;
    }
    result.data = verifyResult(run, pass2Ran, measured);
}

// The progress and stop of a speed map or a self-test, for the runner's display.
class JobTaskMonitor : public SpeedMapObserver {
  public:
    JobTaskMonitor(JobContext& context, bool sectors) : context_(context) {
        context_.progress.sectors = sectors;
    }
    void progress(uint64_t done, uint64_t total) override {
        context_.progress.done = done;
        context_.progress.total = total;
    }
    bool stopRequested() override { return context_.stop; }
    void tell(ReportKind kind, const char* text) override { recordReport(kind, text); }

  private:
    JobContext& context_;
};

// The speed map's picture goes beside the report (or into the current folder), named by the
// drive's serial number as the graph's screenshot is. A serial is the drive's text: only
// letters, digits, '-', '_' and '.' of it go into the name, so it can never name another folder.
std::string speedPicturePath(const JobContext& context) {
    std::string serial =
        trimSpaces(identifyText(context.identify, idw::kSerial, idw::kSerialWords));
    std::string name;
    for (char c : serial) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' ||
                           c == '_' || (c == '.' && !name.empty());
        name += plain ? c : '_';
    }
    if (name.empty()) name = "drive";
    name += "-speed.png";
    const std::filesystem::path output(context.plan.output);
    if (context.plan.output.empty() || !output.has_parent_path()) return name;
    return (output.parent_path() / name).string();
}

void runSpeed(JobContext& context, JobResult& result) {
    DriveHandle& drive = context.drive;
    const JobPlan& plan = context.plan;
    ReportsOfStep reports;
    SpeedMapRun run;
    // No LBA48 box here: a block below 2^28 goes out as a 28-bit command (five register writes
    // fewer), one that reaches past it as a 48-bit one.
    run.lba48 = false;
    run.readMode = plan.speedRead;
    const uint64_t capacity = scanCapacity(drive, identifyHas48Bit(context.identify));
    run.start = plan.rangeStart.value_or(0) / kSectorsPerBlock * kSectorsPerBlock;
    run.end = std::min(plan.rangeEnd.value_or(capacity), capacity);
    if (run.start >= run.end) {
        fail(result, cp866("Диапазон LBA вне накопителя"));
        return;
    }
    JobTaskMonitor monitor(context, true);
    const SpeedMap map = runSpeedMap(drive, run, monitor);
    std::optional<std::string> png;
    const std::string path = speedPicturePath(context);
    if (writeSpeedMapPng(map, path)) png = path;
    result.data = speedResult(map, png);
    if (map.ended == SpeedMapEnd::kStopped) {
        result.state = JobState::kStopped;
        result.reachedLba = map.stoppedAt;
    } else if (map.ended == SpeedMapEnd::kSilent) {
        fail(result, cp866("Накопитель не освободился после сброса"));
        result.reachedLba = map.stoppedAt;
    }
}

void runSelfTest(JobContext& context, JobResult& result, SelfTestKind kind) {
    ReportsOfStep reports;
    JobTaskMonitor monitor(context, false);
    const OfflineTestResult test = runOfflineSelfTest(context.drive, kind, monitor);
    result.data = selfTestJobResult(test, kind);
    switch (test.end) {
        case OfflineTestEnd::kCompleted:
            break;
        case OfflineTestEnd::kRefused:
            fail(result, cp866("Накопитель отказался выполнять тест"));
            break;
        case OfflineTestEnd::kStopped:
            result.state = JobState::kStopped;
            break;
        case OfflineTestEnd::kNoAnswer:
            fail(result, reports.error(cp866("Накопитель не ответил во время теста")));
            break;
        case OfflineTestEnd::kOverdue:
            fail(result, cp866("Тест не закончился за отведённое время и прерван"));
            break;
    }
}

void runSelfTestShort(JobContext& context, JobResult& result) {
    runSelfTest(context, result, SelfTestKind::kShort);
}

void runSelfTestExtended(JobContext& context, JobResult& result) {
    runSelfTest(context, result, SelfTestKind::kExtended);
}

struct JobTableEntry {
    JobKind kind;
    JobFunction run;
};

// Every job the command line names, with the function that runs it.
constexpr JobTableEntry kJobTable[] = {
    {JobKind::kPassport, runPassport},
    {JobKind::kSmart, runSmart},
    {JobKind::kVerify, runVerify},
    {JobKind::kSpeed, runSpeed},
    {JobKind::kSelfTestShort, runSelfTestShort},
    {JobKind::kSelfTestExtended, runSelfTestExtended},
};

int64_t unixNow() {
    return static_cast<int64_t>(std::time(nullptr));
}

// The ATAPI signature that a packet device leaves in LBA mid/high when it aborts IDENTIFY
// DEVICE.
constexpr uint8_t kAtapiMid = 0x14, kAtapiHigh = 0xEB;

bool atapiSignature(DriveHandle& drive) {
    return drive.readRegister(ata_port::kLbaMid) == kAtapiMid &&
           drive.readRegister(ata_port::kLbaHigh) == kAtapiHigh;
}

enum class Presence { kAbsent, kPresent, kAtapi };

// Whether a device answers on the selected position at all: a floating bus reads FFh, and a
// missing device 1 is answered for by device 0 with a status of 00h. A packet device may show
// 00h too (it need not set DRDY, and writes to the shared command block have overwritten its
// signature): IDENTIFY DEVICE, waited for briefly, tells them apart, since a packet device
// aborts it with its signature and a missing one never answers.
Presence devicePresence(DriveHandle& drive) {
    drive.writeRegister(ata_port::kDeviceHead,
                        static_cast<uint8_t>(0xA0 | drive.ports().deviceBit));
    drive.pause(1);
    const uint8_t status = drive.status();
    if (status == 0xFF) return Presence::kAbsent;
    if (status != 0x00) return Presence::kPresent;
    IdentifyData id;
    if (readIdentifyAnswer(drive, id, DriveWait::kBrief) == DriveAnswer::kRefused &&
        atapiSignature(drive))
        return Presence::kAtapi;
    return Presence::kAbsent;
}

// Looks at the drive before its jobs: its identity for the report, or why its jobs cannot run
// (CP866; empty when they can). An ATAPI device is marked skipped.
std::string identifyTarget(JobTarget& target, DriveHandle& drive, IdentifyData& id) {
    const char* atapiNote = cp866("устройство ATAPI");
    ReportsOfStep reports;
    switch (devicePresence(drive)) {
        case Presence::kAbsent:
            if (target.probe) target.absent = true;
            return cp866("Накопитель не найден");
        case Presence::kAtapi:
            target.result.skipped = atapiNote;
            return {};
        case Presence::kPresent:
            break;
    }
    switch (readIdentifyAnswer(drive, id, DriveWait::kQuiet)) {
        case DriveAnswer::kDone: {
            const PassportResult passport = passportResult(id, std::nullopt);
            target.result.model = passport.model;
            target.result.serial = passport.serial;
            target.result.firmware = passport.firmware;
            return {};
        }
        case DriveAnswer::kRefused:
            if (atapiSignature(drive)) {
                target.result.skipped = atapiNote;
                return {};
            }
            return cp866("Накопитель отверг IDENTIFY");
        case DriveAnswer::kNoAnswer:
            break;
    }
    return cp866("Накопитель не отвечает (BSY)");
}

void runTarget(JobTarget& target, const JobPlan& plan, const std::atomic<bool>& stop) {
    DriveHandle drive(target.ports, *target.machine);
    drive.runUnattended(&stop);
    IdentifyData id{};
    std::string cannot = target.refusal;
    if (cannot.empty()) cannot = identifyTarget(target, drive, id);
    if (target.absent || target.result.skipped) {
        target.progress.finished = true;
        return;
    }
    for (size_t i = 0; i < plan.jobs.size(); ++i) {
        JobResult result;
        result.kind = plan.jobs[i];
        const uint64_t startMs = jobClockMs();
        target.progress.done = 0;
        target.progress.total = 0;
        target.progress.sectors = false;
        target.progress.startMs = startMs;
        target.progress.job = static_cast<int>(i);
        if (!cannot.empty()) {
            fail(result, cannot);
        } else if (stop) {
            // Stopped before it began: a scan reached the start of its range.
            result.state = JobState::kStopped;
            if (result.kind == JobKind::kVerify || result.kind == JobKind::kSpeed)
                result.reachedLba =
                    plan.rangeStart.value_or(0) / kSectorsPerBlock * kSectorsPerBlock;
        } else {
            JobContext context{drive, plan, stop, id, target.progress};
            ReportsOfStep reports;  // what a job function does not collect itself is dropped
            jobFunction(result.kind)(context, result);
            result.durationMs = jobClockMs() - startMs;
        }
        result.endTime = unixNow();
        target.result.jobs.push_back(std::move(result));
    }
    target.progress.job = -1;
    target.progress.finished = true;
}

}  // namespace

JobFunction jobFunction(JobKind kind) {
    for (const JobTableEntry& entry : kJobTable)
        if (entry.kind == kind) return entry.run;
    return nullptr;  // not reached: every kind is in the table
}

void runJobTargets(std::vector<JobTarget*>& targets, const JobPlan& plan,
                   const std::atomic<bool>& stop) {
    const ReportSink previousSink = setReportSink(recordReport);
    // The drives of one channel, in their order, share a thread: their registers are shared.
    std::map<std::pair<const platform::Machine*, uint16_t>, std::vector<JobTarget*>> channels;
    std::vector<std::pair<const platform::Machine*, uint16_t>> order;
    for (JobTarget* target : targets) {
        const auto key = std::make_pair(target->machine, target->ports.base);
        if (channels[key].empty()) order.push_back(key);
        channels[key].push_back(target);
    }
    std::vector<std::thread> threads;
    for (const auto& key : order) {
        std::vector<JobTarget*> onChannel = channels[key];
        threads.emplace_back([onChannel, &plan, &stop] {
            for (JobTarget* target : onChannel) runTarget(*target, plan, stop);
        });
    }
    for (std::thread& thread : threads) thread.join();
    setReportSink(previousSink);
}

std::string jobProgressLine(const JobTarget& target, const JobPlan& plan) {
    std::string line = target.result.name;
    const int job = target.progress.job;
    if (target.progress.finished || job < 0 || static_cast<size_t>(job) >= plan.jobs.size()) {
        line += target.progress.finished ? "  завершено" : "";  // UTF-8, as the whole line
        return line;
    }
    line += "  ";
    line += jobName(plan.jobs[static_cast<size_t>(job)]);
    const uint64_t done = target.progress.done, total = target.progress.total;
    if (total > 0) line += "  " + std::to_string(done * 100 / total) + "%";
    const uint64_t bytes = target.progress.sectors ? done * kSectorBytes : kNoSpeed;
    const uint64_t elapsed = jobClockMs() - target.progress.startMs;
    line += "  " + cp866ToUtf8(jobTimeText(elapsed, done, total, bytes));
    return line;
}
