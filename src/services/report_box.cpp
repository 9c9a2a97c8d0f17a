/*
 * Picks the box style for the kind; one that matches neither test stays an error.
 */
#include "services/report_box.h"

#include "tv/msgbox.h"

void showReportInMessageBox(ReportKind kind, const char* text) {
    ushort type = mfError;
    if (kind == ReportKind::kInformation) type = mfInformation;
    if (kind == ReportKind::kWarning) type = mfWarning;
    messageBox(text, type | mfOKButton);
}
