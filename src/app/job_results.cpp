/*
 * Turns job results into names, verdicts and the exit status. One table serves both directions
 * between a job kind and its name. The SMART and verify helpers judge a single result; jobBits
 * combines them into the bits of one job, and jobExitStatus merges those over all drives. The
 * functions share no state beyond constants and only read the results.
 */
#include "app/job_results.h"

#include <algorithm>

#include "ata/ata_error_name.h"

namespace {

struct JobNameEntry {
    JobKind kind;
    const char* name;
};
// A new kind needs a row here: without one jobName returns an empty string and jobKindFromName
// does not recognise it.
constexpr JobNameEntry kJobNames[] = {
    {JobKind::kPassport, "passport"},
    {JobKind::kSmart, "smart"},
    {JobKind::kVerify, "verify"},
    {JobKind::kSpeed, "speed"},
    {JobKind::kSelfTestShort, "selftest-short"},
    {JobKind::kSelfTestExtended, "selftest-extended"},
};

bool isSlow(const DefectEntry& entry) {
    return entry.code == kAtaTimeoutCode;
}

int countSlow(const std::vector<DefectEntry>& list) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), isSlow));
}

// What one job sets in the exit status.
int jobBits(const JobResult& job) {
    // The state alone decides this bit; the data is examined in any case, so a stopped job can add
    // defects to it.
    int bits = job.state == JobState::kRan ? 0 : kJobExitNotRun;
    if (const auto* smart = std::get_if<SmartResult>(&job.data)) {
        if (smartSaysFailing(*smart)) bits |= kJobExitFailing;
        // The log's newest status is judged as that of a finished test, so an old failure counts
        // even if no self-test job ran.
        if (smart->selfTestLog && !smart->selfTestLog->empty() &&
            selfTestVerdict(CaptiveEnd::kDone, smart->selfTestLog->front().status) ==
                SelfTestVerdict::kFailed)
            bits |= kJobExitFailing;
    } else if (const auto* verify = std::get_if<VerifyResult>(&job.data)) {
        // Pass 1 lists slow blocks too, so slowness alone sets the bit.
        if (!verify->pass1.empty() || (verify->pass2 && !verify->pass2->empty()))
            bits |= kJobExitDefects;
    } else if (const auto* speed = std::get_if<SpeedResult>(&job.data)) {
        if (std::any_of(speed->entries.begin(), speed->entries.end(),
                        [](const SpeedEntry& e) { return e.error.has_value(); }))
            bits |= kJobExitDefects;
    } else if (const auto* test = std::get_if<SelfTestJobResult>(&job.data)) {
        if (test->verdict == SelfTestVerdict::kFailed) bits |= kJobExitFailing;
        if (test->verdict == SelfTestVerdict::kAborted ||
            test->verdict == SelfTestVerdict::kUndetermined)
            bits |= kJobExitNotRun;
    }
    return bits;
}

}  // namespace

const char* jobName(JobKind kind) {
    for (const JobNameEntry& e : kJobNames) {
        if (e.kind == kind) return e.name;
    }
    return "";
}

std::optional<JobKind> jobKindFromName(std::string_view name) {
    for (const JobNameEntry& e : kJobNames) {
        if (name == e.name) return e.kind;
    }
    return std::nullopt;
}

bool smartAttributeFailing(const SmartAttributeResult& attribute) {
    // With threshold 36, value 36 fails and 37 does not.
    return attribute.threshold && *attribute.threshold != 0 &&
           attribute.value <= *attribute.threshold;
}

bool smartSaysFailing(const SmartResult& smart) {
    // A missing RETURN STATUS answer counts as no complaint, leaving the attributes to decide.
    return smart.returnStatusFailing.value_or(false) ||
           std::any_of(smart.attributes.begin(), smart.attributes.end(), smartAttributeFailing);
}

int verifyFailedBlocks(const VerifyResult& verify) {
    // Whatever is not slow has failed: 5 entries with 2 slow ones give 3.
    return static_cast<int>(verify.pass1.size()) - countSlow(verify.pass1);
}

int verifySlowBlocks(const VerifyResult& verify) {
    return countSlow(verify.pass1);
}

int jobExitStatus(const JobReport& report) {
    int bits = 0;
    for (const DriveResult& drive : report.drives) {
        if (drive.skipped) continue;
        // Bits are merged with OR, so two drives with defects still give 8, not 16.
        for (const JobResult& job : drive.jobs) bits |= jobBits(job);
    }
    return bits;
}
