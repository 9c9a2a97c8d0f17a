// The unattended run's options checked and taken apart: which jobs, on which drives, over which
// range, with which limits, and where the report goes. A wrong line gives a message in `error`
// for the runner to end with exit status 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/job_report.h"
#include "app/job_results.h"

// One --drive= value: a channel (a preset letter or BASE:CONTROL in hex) and its device, every
// drive the machine has (all), or nothing named (the channel of morv.cfg).
struct DriveChoice {
    enum class Kind { kChannel, kAll, kSettings };
    Kind kind = Kind::kSettings;
    std::string name;  // as given: "s", "d000:d402:slave"
    uint16_t base = 0, control = 0;
    bool slave = false;
};

struct JobPlan {
    std::vector<JobKind> jobs;         // in the order given, each once
    std::vector<DriveChoice> drives;   // never empty: a kSettings choice without --drive
    std::vector<std::string> devices;  // --device paths: each one drive (drives then empty)
    std::optional<uint64_t> rangeStart, rangeEnd;  // --range; absent: the whole drive
    ReportFormat format = ReportFormat::kText;
    std::string output;                       // empty: standard output
    std::optional<double> blockMs, sectorMs;  // the verify limits; absent: the defaults
    bool measure = false;
    bool speedRead = false;  // --speed-mode=read; verify otherwise
};

// The plan of `line`, whose job.any() is true. False with the message (English, as the other
// command-line errors) when an option is wrong or missing: no --job, an unknown or repeated
// job, a drive that is not p, f, s, all or BASE:CONTROL[:slave], --drive with --device, a
// range whose start is not below its end, a limit that is not a positive number, --measure
// with a limit, --json with another --report, channel operands.
bool takeJobPlan(const CommandLine& line, JobPlan& plan, std::string& error);

// "p", "f", "s" (folded to lower case), "BASE:CONTROL" in hex, each optionally ":slave"; "all".
std::optional<DriveChoice> driveChoiceFromText(const std::string& text);
