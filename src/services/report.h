// How command code tells the user about an outcome without knowing about windows. A drive
// sequence, a scan or a SMART read reports through here; the program installs the message-box
// form at start-up, a test installs a recorder, and with nothing installed a report goes
// nowhere (the caller's result still says what happened).
#pragma once

enum class ReportKind {
    kError,        // a failure: error box with OK
    kInformation,  // a result: information box with OK
    kWarning,      // warning box with OK (the SMART switches' success messages)
};

// `text` is CP866 and may begin with 03h (centred), as the message boxes take it.
using ReportSink = void (*)(ReportKind kind, const char* text);

// Installs `sink` (nullptr: reports go nowhere) and returns the one it replaces.
ReportSink setReportSink(ReportSink sink);

void report(ReportKind kind, const char* text);
inline void reportError(const char* text) {
    report(ReportKind::kError, text);
}
inline void reportInformation(const char* text) {
    report(ReportKind::kInformation, text);
}
inline void reportWarning(const char* text) {
    report(ReportKind::kWarning, text);
}
