/*
 * Writes screen rows to the log file and remembers a failed write until someone asks for it.
 */
#include "terminal/terminal_log.h"

bool TerminalLog::open(const std::string& path) {
    // A failure of the previous log must not be reported against the new one.
    writeFailed_ = false;
    return file_.open(path.c_str()) == AppendedFile::Open::kOpened;
}

void TerminalLog::close() {
    file_.close();
}

void TerminalLog::writeRow(const char* characters, size_t count) {
    if (!file_.isOpen()) return;
    line_.assign(characters, count);
    line_ += "\r\n";
    if (!file_.append(line_)) {
        file_.close();
        writeFailed_ = true;
    }
}

bool TerminalLog::takeWriteFailure() {
    const bool failed = writeFailed_;
    writeFailed_ = false;
    return failed;
}
