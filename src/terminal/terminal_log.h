// The terminal's log file: screen rows as text, each its character bytes (CP866, blanks
// included, attributes dropped) and CR LF. Rows reach it when they scroll off the top and when
// the screen is cleared.
#pragma once

#include <cstdio>
#include <string>

class TerminalLog {
  public:
    TerminalLog() = default;
    ~TerminalLog();
    TerminalLog(const TerminalLog&) = delete;
    TerminalLog& operator=(const TerminalLog&) = delete;

    // Creates or empties the file. False (and no log) when it cannot be opened.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    // Written through at once, so the file holds every logged row while the program runs.
    void writeRow(const char* characters, size_t count);

  private:
    std::FILE* file_ = nullptr;
};
