/*
 * Finds a report format by its exact, lower-case name and passes the results to that format's
 * writer, which returns the whole text.
 */
#include "app/job_report.h"

std::optional<ReportFormat> reportFormatFromName(std::string_view name) {
    if (name == "text") return ReportFormat::kText;
    if (name == "json") return ReportFormat::kJson;
    if (name == "prometheus") return ReportFormat::kPrometheus;
    return std::nullopt;
}

std::string jobReport(const JobReport& report, ReportFormat format) {
    switch (format) {
        case ReportFormat::kText:
            return jobReportText(report);
        case ReportFormat::kJson:
            return jobReportJson(report);
        case ReportFormat::kPrometheus:
            return jobReportPrometheus(report);
    }
    // Reached only by a value outside the enumeration.
    return jobReportText(report);
}
