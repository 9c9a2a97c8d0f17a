// The three reports of a job run, each made whole in memory from the results (so that
// --output can save it as every save does, whole or not at all). All three are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/job_results.h"

enum class ReportFormat { kText, kJson, kPrometheus };

// "text", "json", "prometheus"; empty for anything else.
std::optional<ReportFormat> reportFormatFromName(std::string_view name);

// A summary per drive for a person, in the program's language.
std::string jobReportText(const JobReport& report);

// One JSON document, laid out field by field in docs/json-report.md. Its format version goes up
// when a field changes meaning or goes away; new fields keep it.
constexpr int kJobReportJsonFormat = 1;
std::string jobReportJson(const JobReport& report);

// The node_exporter textfile collector's format: every family once, with # HELP and # TYPE
// before all its samples; labels model, serial, firmware and drive on every drive's sample.
std::string jobReportPrometheus(const JobReport& report);

std::string jobReport(const JobReport& report, ReportFormat format);
