// Reading a file the user named: only a regular file is read (a FIFO would hang the program in
// open or read, a device such as /dev/zero never ends), and never more than the caller can use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum class FileReadStatus {
    kRead,
    kMissing,     // no such file (or a component of the path is missing)
    kNotRegular,  // a folder, FIFO, device or socket
    kUnreadable,  // exists but cannot be opened or read (permissions, I/O error)
};

struct FileRead {
    FileReadStatus status = FileReadStatus::kMissing;
    std::string bytes;    // at most the limit
    bool longer = false;  // the file holds more than the limit
};

// Reads at most `limit` bytes of `path`. The file is opened without blocking and checked with
// fstat before a byte is read, so the check and the read concern the same file.
FileRead readRegularFile(const char* path, size_t limit);

// The same checks for a file read as a stream: the open FILE ("rb") and its size in `size`, or
// nullptr with the reason in `status`.
std::FILE* openRegularFile(const char* path, FileReadStatus& status, uint64_t& size);

// Creates an empty file when nothing of that name exists; never opens an existing one (a FIFO
// there would block). False when the file is missing and cannot be created.
bool createFileIfMissing(const char* path);
