// Loaders that take a path get the fuzzer's bytes through an anonymous in-memory file, so no
// run touches the disk and parallel runs never share a file.
#pragma once

#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

class MemoryFile {
  public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(memfd_create("fuzz-input", 0)) {
        if (fd_ < 0) std::abort();
        size_t written = 0;
        while (written < size) {
            const ssize_t n = write(fd_, data + written, size - written);
            if (n <= 0) std::abort();
            written += static_cast<size_t>(n);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& path() const { return path_; }
    // What the file holds now (a loader under test may have written it through its path).
    std::string contents() const {
        std::string text;
        char chunk[4096];
        off_t at = 0;
        for (ssize_t n; (n = pread(fd_, chunk, sizeof chunk, at)) > 0; at += n)
            text.append(chunk, n);
        return text;
    }

  private:
    int fd_;
    std::string path_;
};
