// The message-box form of the reports: an error, information or warning box with OK on the
// desktop, as every outcome of the program is shown.
#pragma once

#include "services/report.h"

void showReportInMessageBox(ReportKind kind, const char* text);
