// A file that grows by whole pieces (a log's rows): created or emptied when opened, each piece
// appended complete or not at all. A piece the disk has no room for is cut back off, so the
// file always ends where a piece ended.
//
// Opening refuses what a save would refuse: a folder, FIFO, device or socket (a FIFO without a
// reader would hold the program forever), and a file nobody may write, root included.
#pragma once

#include <sys/types.h>

#include <string_view>

#include "platform/file_descriptor.h"

class AppendedFile {
  public:
    enum class Open { kOpened, kRefused, kFailed };

    Open open(const char* path);
    void close();
    bool isOpen() const { return file_.valid(); }
    // False when the piece could not be written whole; the file then ends as it did before.
    bool append(std::string_view piece);

  private:
    platform::FileDescriptor file_;
    off_t length_ = 0;  // where the last whole piece ends
};
