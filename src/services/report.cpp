/*
 * Forwards reports to one replaceable sink; while none is installed, they are dropped silently.
 */
#include "services/report.h"

namespace {
ReportSink installedSink = nullptr;
}

ReportSink setReportSink(ReportSink sink) {
    const ReportSink previous = installedSink;
    installedSink = sink;
    return previous;
}

void report(ReportKind kind, const char* text) {
    if (installedSink != nullptr) installedSink(kind, text);
}
