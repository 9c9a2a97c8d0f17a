// The Prometheus report, for node_exporter's textfile collector. The collector rejects a whole
// file over one bad line, so every label value is escaped as the text format asks (backslash,
// double quote, line feed) and every family is written once, all its samples together.
#include <charconv>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/job_report.h"
#include "text/cp866.h"

namespace {

using Labels = std::vector<std::pair<std::string, std::string>>;  // values in UTF-8

// Works byte by byte, which is enough for UTF-8: the bytes of a multi-byte character are all 80h
// or above, so none can be mistaken for one of the three escaped characters. The reserve covers
// the case without escapes; each escape adds one byte more.
std::string escapeLabelValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// The two overloads make callers spell the type out: a bare uint8_t converts equally well to
// uint64_t and to double, so the call would be ambiguous. Hence the uint64_t{...} around small
// integers below.
std::string number(uint64_t value) {
    return std::to_string(value);
}

// Without a precision argument to_chars writes the shortest text that reads back as the same
// double, and it ignores the locale, so the decimal mark is a point: 12500 ms divided by 1000
// gives "12.5". 32 characters hold any double in this form. NaN is a value the format accepts, so
// even a failed conversion would leave a valid line.
std::string number(double value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("NaN");
}

// One metric with its header texts; the samples are finished lines, each with its line feed.
struct Family {
    std::string name, help;
    std::vector<std::string> samples;
};

// The families in the order they first appear; all samples of one family go together.
class Exposition {
  public:
    // Finds the family by name or opens a new one, then appends one finished sample line. Calls
    // for one family may come far apart, for instance once per drive. The help text of the first
    // call is the one that stays.
    void add(const char* name, const char* help, const Labels& labels, const std::string& value) {
        Family* family = nullptr;
        for (Family& f : families_) {
            // Names are unique in the list because a family is pushed only when this search finds
            // none, so going on after a match changes nothing.
            if (f.name == name) family = &f;
        }
        if (!family) {
            families_.push_back({name, help, {}});
            // The pointer is taken after push_back, which may move the elements, and is used only
            // within this call.
            family = &families_.back();
        }
        std::string line = name;
        // Braces are left out for an empty label set, as for the report's timestamp. Otherwise the
        // line reads like name{drive="s",job="smart"} 1.
        if (!labels.empty()) {
            line += '{';
            for (size_t i = 0; i < labels.size(); ++i) {
                if (i) line += ',';
                line += labels[i].first + "=\"" + escapeLabelValue(labels[i].second) + '"';
            }
            line += '}';
        }
        family->samples.push_back(line + ' ' + value + '\n');
    }

    std::string text() const {
        std::string out;
        for (const Family& f : families_) {
            out += "# HELP " + f.name + ' ' + f.help + '\n';
            out += "# TYPE " + f.name + " gauge\n";
            for (const std::string& s : f.samples) out += s;
        }
        return out;
    }

  private:
    std::vector<Family> families_;
};

// The labels that tie a drive's samples together. A text IDENTIFY did not give becomes an empty
// value, which Prometheus treats like a missing label; the drive label is filled from the name in
// either case. That name is passed on without conversion, unlike the CP866 texts.
Labels driveLabels(const DriveResult& d) {
    auto text = [](const std::optional<std::string>& v) { return v ? cp866ToUtf8(*v) : ""; };
    return {{"model", text(d.model)},
            {"serial", text(d.serial)},
            {"firmware", text(d.firmware)},
            {"drive", d.name}};
}

// Takes the labels by value, so the caller's set stays as it was and can be extended again for the
// next sample. Calls nest to add several labels.
Labels with(Labels labels, const char* name, std::string value) {
    labels.emplace_back(name, std::move(value));
    return labels;
}

// Writes up to four samples per attribute, told apart by the id and name labels, and one verdict
// for the drive.
void addSmart(Exposition& out, const Labels& labels, const SmartResult& s) {
    for (const SmartAttributeResult& a : s.attributes) {
        const Labels l =
            with(with(labels, "id", number(uint64_t{a.id})), "name", cp866ToUtf8(a.name));
        out.add("morv_smart_attribute_value", "SMART attribute normalised value.", l,
                number(uint64_t{a.value}));
        out.add("morv_smart_attribute_worst", "SMART attribute worst normalised value.", l,
                number(uint64_t{a.worst}));
        // An unread threshold gives no sample; a 0 here would read as an attribute that never
        // fails.
        if (a.threshold)
            out.add("morv_smart_attribute_threshold", "SMART attribute threshold.", l,
                    number(uint64_t{*a.threshold}));
        // 48 bits fit exactly in the 64-bit floating point number Prometheus stores.
        out.add("morv_smart_attribute_raw", "SMART attribute raw value (48 bits).", l,
                number(a.raw));
    }
    out.add("morv_smart_healthy",
            "1 when no SMART attribute is at or below its threshold and RETURN STATUS does not "
            "report failing, else 0.",
            labels, number(uint64_t{smartSaysFailing(s) ? 0u : 1u}));
}

void addSelfTest(Exposition& out, const Labels& labels, const SelfTestLogEntry& e) {
    out.add("morv_selftest_last_result",
            "Result code of the newest self-test: 0 passed, 1-2 aborted, 3-8 failed, 15 running.",
            labels, number(uint64_t{selfTestStatusCode(e.status)}));
    out.add("morv_selftest_last_lifetime_hours",
            "Power-on hours at which the newest self-test ended.", labels,
            number(uint64_t{e.lifetimeHours}));
}

// Pass 1 counts are written even when they are 0, so a clean scan differs from one that never ran.
// Pass 2, duration and end time give a sample only when the job has them.
void addVerify(Exposition& out, const Labels& labels, const JobResult& job, const VerifyResult& v) {
    out.add("morv_verify_failed_blocks", "256-sector blocks that failed verification in pass 1.",
            labels, number(uint64_t(verifyFailedBlocks(v))));
    out.add("morv_verify_slow_blocks", "256-sector blocks slower than the time limit in pass 1.",
            labels, number(uint64_t(verifySlowBlocks(v))));
    if (v.pass2)
        out.add("morv_verify_failed_sectors", "Sectors that failed or were slow in pass 2.", labels,
                number(uint64_t(v.pass2->size())));
    if (job.durationMs)
        out.add("morv_verify_scan_duration_seconds", "How long the verify scan took.", labels,
                number(static_cast<double>(*job.durationMs) / 1000.0));
    if (job.endTime)
        out.add("morv_verify_scan_timestamp_seconds", "When the verify scan ended (Unix time).",
                labels, number(static_cast<double>(*job.endTime)));
}

}  // namespace

// Walks the drives once and lets Exposition regroup the samples by family. Speed jobs have no
// branch below, so all they leave is the completion sample.
std::string jobReportPrometheus(const JobReport& report) {
    Exposition out;
    if (report.time)
        out.add("morv_report_timestamp_seconds", "When MORV wrote this report (Unix time).", {},
                number(static_cast<double>(*report.time)));
    for (const DriveResult& d : report.drives) {
        const Labels labels = driveLabels(d);
        out.add("morv_drive_info", "A drive MORV ran jobs on; 1 for every drive.", labels, "1");
        // A skipped drive keeps its info sample but gets nothing else.
        if (d.skipped) continue;
        // The newest self-test: the one a job ran, else the head of the log a smart job read.
        std::optional<SelfTestLogEntry> lastTest;
        for (const JobResult& j : d.jobs) {
            // Both failed and stopped jobs give 0. A stopped job may still hold data, which the
            // branches below write all the same.
            out.add("morv_job_completed", "1 when the job ran to its end, else 0.",
                    with(labels, "job", jobName(j.kind)),
                    number(uint64_t{j.state == JobState::kRan ? 1u : 0u}));
            if (const auto* p = std::get_if<PassportResult>(&j.data)) {
                // The 48-bit count wins when there is one, since the 28-bit count cannot go past
                // 0FFFFFFFh.
                const uint64_t sectors = p->lba48Sectors.value_or(p->lba28Sectors);
                out.add("morv_capacity_sectors", "Sectors the drive offers (IDENTIFY).", labels,
                        number(sectors));
                out.add("morv_capacity_bytes", "Bytes the drive offers (IDENTIFY).", labels,
                        number(sectors * 512));
            } else if (const auto* s = std::get_if<SmartResult>(&j.data)) {
                addSmart(out, labels, *s);
                // A log read by a smart job only fills a gap: it never replaces an entry already
                // found, while a self-test job's own entry below replaces whatever is there.
                if (!lastTest && s->selfTestLog && !s->selfTestLog->empty())
                    lastTest = s->selfTestLog->front();
            } else if (const auto* v = std::get_if<VerifyResult>(&j.data)) {
                addVerify(out, labels, j, *v);
            } else if (const auto* t = std::get_if<SelfTestJobResult>(&j.data)) {
                if (t->logEntry) lastTest = t->logEntry;
            }
        }
        // Written after the loop so that a drive gets one set of self-test samples however many
        // jobs supplied an entry.
        if (lastTest) addSelfTest(out, labels, *lastTest);
    }
    return out.text();
}
