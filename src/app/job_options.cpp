/*
 * Turns the typed options of an unattended run into a JobPlan, one option after another, and stops
 * at the first wrong one with a message in `error`. takeJobPlan sets the order: jobs, then drives
 * or devices, range, report format, limits and speed mode. The number parsers take a text whole or
 * return nothing, so the caller, which knows the option, words the message. driveChoiceFromText
 * also serves the channel search of the job mode, which asks it for the ports of the preset
 * letters.
 */
#include "app/job_options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

struct ChannelPreset {
    const char* letter;
    uint16_t base, control;
};
// The presets of the first argument (startupChoice), in lower case as --drive takes them.
constexpr ChannelPreset kChannelPresets[] = {
    {"p", 0x100, 0x10E},
    {"f", 0x1F0, 0x3F6},
    {"s", 0x170, 0x376},
};

// One to four hex digits and nothing else: "1f0" gives 1F0h, while "0x1f", "1f0h" and "0" give
// nothing. Four digits end at FFFFh, so the narrowing cast loses no bits.
std::optional<uint16_t> hexPort(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return static_cast<uint16_t>(value);
}

// from_chars takes neither a sign nor leading blanks for an unsigned value, and reports a number
// beyond 64 bits as an error instead of wrapping it.
std::optional<uint64_t> decimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "1.5" is taken and "10ms" is not, because strtod must stop at the very end of the text. isfinite
// turns away "inf", "nan" and numbers too large for a double.
std::optional<double> positiveMs(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// The cast to unsigned char is needed: std::tolower is undefined for the negative values a plain
// char may hold.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool takeJobs(const std::vector<std::string>& values, JobPlan& plan, std::string& error) {
    for (const std::string& value : values) {
        size_t from = 0;
        while (true) {
            const size_t comma = value.find(',', from);
            // After the last comma `comma` is npos, and npos - from is still far longer than the
            // text, so substr takes all that is left.
            const std::string name = value.substr(from, comma - from);
            const std::optional<JobKind> kind = jobKindFromName(name);
            if (!kind) {
                error = "unknown job '" + name + "' (jobs: passport, smart, verify, speed, " +
                        "selftest-short, selftest-extended)";
                return false;
            }
            // plan.jobs gathers the jobs of every --job value, so a repeat is caught across
            // separate options as well as within one list. The JSON report keys a drive's jobs by
            // name and relies on this.
            for (JobKind earlier : plan.jobs) {
                if (earlier == *kind) {
                    error = "job '" + name + "' is named twice";
                    return false;
                }
            }
            plan.jobs.push_back(*kind);
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    return true;
}

// Splits at the first dash: "0-1000" gives 0 and 1000. "-5" has an empty start and "1-2-3" leaves
// "2-3" as the end, so both are refused. The size of the drive plays no part here.
bool takeRange(const std::string& text, JobPlan& plan, std::string& error) {
    const size_t dash = text.find('-');
    const std::optional<uint64_t> start =
        dash == std::string::npos ? std::nullopt : decimal(std::string_view(text).substr(0, dash));
    const std::optional<uint64_t> end =
        dash == std::string::npos ? std::nullopt : decimal(std::string_view(text).substr(dash + 1));
    if (!start || !end) {
        error = "invalid range '" + text + "' (START-END, decimal LBAs)";
        return false;
    }
    if (*start >= *end) {
        error = "range '" + text + "' is empty: START must be below END";
        return false;
    }
    plan.rangeStart = start;
    plan.rangeEnd = end;
    return true;
}

}  // namespace

std::optional<DriveChoice> driveChoiceFromText(const std::string& text) {
    DriveChoice choice;
    choice.name = text;
    std::string body = lower(text);
    if (body == "all") {
        choice.kind = DriveChoice::Kind::kAll;
        return choice;
    }
    constexpr std::string_view kSlave = ":slave";
    // The suffix goes before the ports are split: "d000:d402:slave" becomes "d000:d402" with slave
    // set. "all" was compared before this, so "all:slave" is cut to "all", matches no preset, has
    // no colon and is refused.
    if (body.size() > kSlave.size() && body.ends_with(kSlave)) {
        choice.slave = true;
        body.resize(body.size() - kSlave.size());
    }
    choice.kind = DriveChoice::Kind::kChannel;
    for (const ChannelPreset& preset : kChannelPresets) {
        if (body == preset.letter) {
            choice.base = preset.base;
            choice.control = preset.control;
            return choice;
        }
    }
    // Only the first colon splits; a second one stays in the control part, where hexPort refuses
    // it.
    const size_t colon = body.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::optional<uint16_t> base = hexPort(std::string_view(body).substr(0, colon));
    const std::optional<uint16_t> control = hexPort(std::string_view(body).substr(colon + 1));
    if (!base || !control) return std::nullopt;
    choice.base = *base;
    choice.control = *control;
    return choice;
}

// Starts from a fresh plan, so nothing of an earlier one remains. After false the plan may be half
// filled and only `error` is of use.
bool takeJobPlan(const CommandLine& line, JobPlan& plan, std::string& error) {
    const JobLine& job = line.job;
    plan = JobPlan{};
    if (job.jobs.empty()) {
        error = "the options of an unattended run need --job=JOB[,JOB...]";
        return false;
    }
    if (!line.positional.empty()) {
        error = "operand '" + line.positional[0] + "' is not taken with --job: use --drive";
        return false;
    }
    if (!takeJobs(job.jobs, plan, error)) return false;

    if (line.machine == MachineChoice::kPassThrough) {
        if (!job.drives.empty()) {
            error = "--drive is not taken with --device: each device is one drive";
            return false;
        }
        plan.devices = line.devicePaths;
    } else {
        for (const std::string& text : job.drives) {
            const std::optional<DriveChoice> choice = driveChoiceFromText(text);
            if (!choice) {
                error = "invalid drive '" + text + "' (p, f, s, all, or BASE:CONTROL in hex, " +
                        "each with :slave for the slave device)";
                return false;
            }
            plan.drives.push_back(*choice);
        }
        // A default DriveChoice is of kind kSettings, which the job mode turns into the channel of
        // the settings.
        if (plan.drives.empty()) plan.drives.push_back(DriveChoice{});
    }

    if (!job.range.empty() && !takeRange(job.range, plan, error)) return false;

    if (!job.report.empty()) {
        const std::optional<ReportFormat> format = reportFormatFromName(job.report);
        if (!format) {
            error = "invalid report '" + job.report + "' (text, json or prometheus)";
            return false;
        }
        plan.format = *format;
    }
    if (job.json) {
        // Needs plan.format already set from --report: --json beside --report=json is accepted,
        // beside --report=text it is an error.
        if (!job.report.empty() && plan.format != ReportFormat::kJson) {
            error = "--json contradicts --report=" + job.report;
            return false;
        }
        plan.format = ReportFormat::kJson;
    }
    plan.output = job.output;

    const std::pair<const std::string*, std::optional<double>*> limits[] = {
        {&job.blockMs, &plan.blockMs}, {&job.sectorMs, &plan.sectorMs}};
    for (const auto& [text, limit] : limits) {
        if (text->empty()) continue;
        *limit = positiveMs(*text);
        if (!*limit) {
            error = "invalid time limit '" + *text + "' (milliseconds, above 0)";
            return false;
        }
    }
    plan.measure = job.measure;
    // Looks at the parsed limits, so it has to follow the loop above.
    if (plan.measure && (plan.blockMs || plan.sectorMs)) {
        error =
            "--measure takes the limits from the drive: give it without --block-ms and "
            "--sector-ms";
        return false;
    }
    if (!job.speedMode.empty()) {
        if (job.speedMode != "read" && job.speedMode != "verify") {
            error = "invalid speed mode '" + job.speedMode + "' (read or verify)";
            return false;
        }
        plan.speedRead = job.speedMode == "read";
    }
    return true;
}
