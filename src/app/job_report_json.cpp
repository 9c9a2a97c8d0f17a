// The JSON report. Every field is in docs/json-report.md; a change here goes there too.
#include <nlohmann/json.hpp>

#include "app/job_report.h"
#include "ata/ata_error_name.h"
#include "text/cp866.h"

namespace {

using Json = nlohmann::ordered_json;

// JSON strings must be UTF-8. A CP866 text put in without this conversion would generally have its
// non-ASCII letters replaced by U+FFFD when the document is dumped.
std::string utf8(const std::string& cp866text) {
    return cp866ToUtf8(cp866text);
}

// Puts `value` under `key` only when there is one: absent data stays absent.
template <typename T>
void putOptional(Json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

// These words are part of the report format, so they stay as they are even if the enumerators are
// renamed. The last return serves only a value outside the enumeration.
const char* machineName(MachineChoice machine) {
    switch (machine) {
        case MachineChoice::kVirtualPc:
            return "virtual";
        case MachineChoice::kHostPc:
            return "direct";
        case MachineChoice::kPassThrough:
            return "device";
    }
    return "virtual";
}

// A value outside the enumeration comes out as "failed", so it can't pass for a job that ran.
const char* stateName(JobState state) {
    switch (state) {
        case JobState::kRan:
            return "ran";
        case JobState::kFailed:
            return "failed";
        case JobState::kStopped:
            return "stopped";
    }
    return "failed";
}

const char* verdictName(SelfTestVerdict verdict) {
    switch (verdict) {
        case SelfTestVerdict::kPassed:
            return "passed";
        case SelfTestVerdict::kAborted:
            return "aborted";
        case SelfTestVerdict::kFailed:
            return "failed";
        case SelfTestVerdict::kUndetermined:
            return "undetermined";
    }
    return "undetermined";
}

// "supported" is put in every time, "enabled" only when the state is known: a reader must not take
// its absence for false.
Json feature(const FeatureState& state) {
    Json out = {{"supported", state.supported}};
    putOptional(out, "enabled", state.enabled);
    return out;
}

// Writes straight into the job's object, after "state" and the other common fields. ordered_json
// keeps keys in the order they are first set, so moving a line here moves the field in the report.
void putPassport(Json& out, const PassportResult& p) {
    out["model"] = utf8(p.model);
    out["serial"] = utf8(p.serial);
    out["firmware"] = utf8(p.firmware);
    out["lba28_sectors"] = p.lba28Sectors;
    putOptional(out, "lba48_sectors", p.lba48Sectors);
    putOptional(out, "native_max_lba", p.nativeMax);
    putOptional(out, "hpa_active", p.hpaActive);
    putOptional(out, "ata_major", p.ataMajor);
    // The PIO maximum is always there; a DMA mode without a value leaves its key out, which keeps
    // it apart from mode 0.
    Json modes = {{"pio_max", p.pioMax}};
    putOptional(modes, "mwdma_max", p.mwdmaMax);
    putOptional(modes, "udma_max", p.udmaMax);
    putOptional(modes, "mwdma_current", p.mwdmaCurrent);
    putOptional(modes, "udma_current", p.udmaCurrent);
    out["modes"] = modes;
    putOptional(out, "acoustic_level", p.acousticLevel);
    const PassportResult::Features& f = p.features;
    out["features"] = {{"smart", feature(f.smart)},
                       {"security", feature(f.security)},
                       {"power_management", feature(f.powerManagement)},
                       {"write_cache", feature(f.writeCache)},
                       {"look_ahead", feature(f.lookAhead)},
                       {"hpa", feature(f.hpa)},
                       {"apm", feature(f.apm)},
                       {"aam", feature(f.aam)},
                       {"lba48", feature(f.lba48)}};
    // This object sits beside "features", which has a "security" entry of its own with just
    // supported and enabled. It is left out whole when the passport has no security data.
    if (p.security) {
        const PassportResult::Security& s = *p.security;
        out["security"] = {{"enabled", s.enabled},
                           {"locked", s.locked},
                           {"frozen", s.frozen},
                           {"count_expired", s.countExpired},
                           {"enhanced_erase", s.enhancedErase},
                           {"level", s.levelMaximum ? "maximum" : "high"}};
    }
}

// One layout for both users, the log of the SMART job and the single entry of a self-test job. The
// raw status stands beside the result derived from it.
Json selfTestEntry(const SelfTestLogEntry& e) {
    Json out = {{"number", e.number},
                {"mode", e.mode},
                {"status", e.status},
                {"result", selfTestStatusCode(e.status)},
                {"lifetime_hours", e.lifetimeHours}};
    putOptional(out, "checkpoint", e.checkpoint);
    putOptional(out, "failing_lba", e.failingLba);
    return out;
}

void putSmart(Json& out, const SmartResult& s) {
    putOptional(out, "revision", s.revision);
    out["data_checksum_bad"] = s.dataChecksumBad;
    out["thresholds_checksum_bad"] = s.thresholdsChecksumBad;
    // Made an array at once: a default Json is null, so a drive without attributes would otherwise
    // report null instead of [].
    Json attributes = Json::array();
    Json failingIds = Json::array();
    for (const SmartAttributeResult& a : s.attributes) {
        Json row = {{"id", a.id}};
        if (!a.name.empty()) row["name"] = utf8(a.name);
        row["flags"] = a.flags;
        row["value"] = a.value;
        row["worst"] = a.worst;
        putOptional(row, "threshold", a.threshold);
        row["raw"] = a.raw;
        row["failing"] = smartAttributeFailing(a);
        // The same test fills the row's "failing" and this list, so health.attributes_failing
        // names exactly the rows marked as failing.
        if (smartAttributeFailing(a)) failingIds.push_back(a.id);
        attributes.push_back(row);
    }
    out["attributes"] = attributes;
    Json health = {{"failing", smartSaysFailing(s)}, {"attributes_failing", failingIds}};
    putOptional(health, "return_status_failing", s.returnStatusFailing);
    out["health"] = health;
    // An absent log leaves its key out, while a log that is there but has no entries gives []. The
    // error log below follows the same rule.
    if (s.selfTestLog) {
        Json log = Json::array();
        for (const SelfTestLogEntry& e : *s.selfTestLog) log.push_back(selfTestEntry(e));
        out["self_test_log"] = log;
    }
    if (s.errorLog) {
        Json log = Json::array();
        for (const ErrorLogEntry& e : *s.errorLog) {
            const Json row = {{"number", e.number}, {"error", e.error},
                              {"count", e.count},   {"lba", e.lba},
                              {"device", e.device}, {"status", e.status},
                              {"state", e.state},   {"lifetime_hours", e.lifetimeHours}};
            log.push_back(row);
        }
        out["error_log"] = log;
    }
}

// Serves the blocks of pass 1 and the sectors of pass 2. An entry counts as slow when its code is
// kAtaTimeoutCode; the code itself is reported in either case.
Json defects(const std::vector<DefectEntry>& list) {
    Json out = Json::array();
    for (const DefectEntry& e : list) {
        const Json row = {{"lba", e.lba}, {"code", e.code}, {"slow", e.code == kAtaTimeoutCode}};
        out.push_back(row);
    }
    return out;
}

void putVerify(Json& out, const VerifyResult& v) {
    out["start"] = v.start;
    out["end"] = v.end;
    out["lba48"] = v.lba48;
    putOptional(out, "pass1_limit_ms", v.pass1LimitMs);
    putOptional(out, "pass2_limit_ms", v.pass2LimitMs);
    out["limits_measured"] = v.limitsMeasured;
    out["pass1"] = {{"failed", verifyFailedBlocks(v)},
                    {"slow", verifySlowBlocks(v)},
                    {"blocks", defects(v.pass1)}};
    // No "pass2" key means there is no second-pass result; an empty "sectors" list means there is
    // one and it holds no defects.
    if (v.pass2) out["pass2"] = {{"sectors", defects(*v.pass2)}};
}

// Each entry has its position and time; the rate and the error code appear only where there is a
// value. The picture's path goes in without the CP866 conversion.
void putSpeed(Json& out, const SpeedResult& s) {
    out["start"] = s.start;
    out["end"] = s.end;
    out["mode"] = s.readMode ? "read" : "verify";
    Json entries = Json::array();
    for (const SpeedEntry& e : s.entries) {
        Json row = {{"lba", e.lba}, {"ms", e.ms}};
        putOptional(row, "mb_s", e.mbPerSecond);
        putOptional(row, "error", e.error);
        entries.push_back(row);
    }
    out["entries"] = entries;
    putOptional(out, "png", s.pngPath);
}

void putSelfTest(Json& out, const SelfTestJobResult& t) {
    out["verdict"] = verdictName(t.verdict);
    out["execution_status"] = t.executionStatus;
    if (t.logEntry) out["log_entry"] = selfTestEntry(*t.logEntry);
}

// The job's own fields share one object with the common ones, so a putX function must not reuse
// "state", "error", "reached_lba", "duration_ms" or "end_time": it would overwrite them.
Json job(const JobResult& j) {
    Json out = {{"state", stateName(j.state)}};
    // A failed job has "error" even when the text is empty; a job that ran or was stopped has it
    // only when there is something to say.
    if (j.state == JobState::kFailed || !j.error.empty()) out["error"] = utf8(j.error);
    putOptional(out, "reached_lba", j.reachedLba);
    putOptional(out, "duration_ms", j.durationMs);
    putOptional(out, "end_time", j.endTime);
    // The variant holds one alternative at a time, so at most one of these five tests succeeds. A
    // new result type needs its own line here, or its data is silently left out.
    if (const auto* p = std::get_if<PassportResult>(&j.data)) putPassport(out, *p);
    if (const auto* s = std::get_if<SmartResult>(&j.data)) putSmart(out, *s);
    if (const auto* v = std::get_if<VerifyResult>(&j.data)) putVerify(out, *v);
    if (const auto* s = std::get_if<SpeedResult>(&j.data)) putSpeed(out, *s);
    if (const auto* t = std::get_if<SelfTestJobResult>(&j.data)) putSelfTest(out, *t);
    return out;
}

Json drive(const DriveResult& d) {
    Json out = {{"drive", d.name}};
    if (d.model) out["model"] = utf8(*d.model);
    if (d.serial) out["serial"] = utf8(*d.serial);
    if (d.firmware) out["firmware"] = utf8(*d.firmware);
    if (d.skipped) out["skipped"] = utf8(*d.skipped);
    // An object from the start, so a drive without jobs gives {} and not null. Jobs are keyed by
    // name, which works because a plan holds each job once.
    Json jobs = Json::object();
    for (const JobResult& j : d.jobs) jobs[jobName(j.kind)] = job(j);
    out["jobs"] = jobs;
    return out;
}

// "morv 3.1" gives "3.1".
std::string versionNumber() {
    const std::string_view text = kVersionText;
    const size_t space = text.rfind(' ');
    // Without a space the whole text is the version.
    return std::string(space == std::string_view::npos ? text : text.substr(space + 1));
}

}  // namespace

// Builds the whole document in memory, then returns it indented by two spaces and ended with a
// newline. Drives keep the order of report.drives, and a run without drives gives an empty array.
std::string jobReportJson(const JobReport& report) {
    Json doc;
    doc["format"] = kJobReportJsonFormat;
    doc["morv"] = {{"version", versionNumber()}, {"arguments", report.arguments}};
    doc["machine"] = machineName(report.machine);
    putOptional(doc, "time", report.time);
    Json drives = Json::array();
    for (const DriveResult& d : report.drives) drives.push_back(drive(d));
    doc["drives"] = drives;
    // The arguments are the user's bytes and need not be UTF-8: a byte that is not comes out as
    // U+FFFD rather than stopping the report.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
