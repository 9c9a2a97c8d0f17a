// The terminal's log file: screen rows as text, each its character bytes (CP866, blanks
// included, attributes dropped) and CR LF. Rows reach it when they scroll off the top and when
// the screen is cleared.
//
// The file always holds whole rows: each row goes out in one write, and a row the disk has no
// room for is cut back off and ends the log (the file keeps every row before it).
#pragma once

#include <string>

#include "services/appended_file.h"

class TerminalLog {
  public:
    // Creates or empties the file. False (and no log) when it cannot be opened, or when it is
    // no file a log may go to (a folder, FIFO, device, a file nobody may write).
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    // Written through at once, so the file holds every logged row while the program runs. A row
    // that cannot be written closes the log.
    void writeRow(const char* characters, size_t count);
    // True once after the log was closed by a row it could not write.
    bool takeWriteFailure();

  private:
    AppendedFile file_;
    std::string line_;
    bool writeFailed_ = false;
};
