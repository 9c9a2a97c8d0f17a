#include "terminal/terminal_log.h"

TerminalLog::~TerminalLog() {
    close();
}

bool TerminalLog::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

void TerminalLog::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void TerminalLog::writeRow(const char* characters, size_t count) {
    if (!file_) return;
    std::fwrite(characters, 1, count, file_);
    std::fputs("\r\n", file_);
    std::fflush(file_);
}
