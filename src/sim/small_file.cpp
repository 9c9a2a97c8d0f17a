/*
 * Loads a whole file into a string through a single descriptor: open, check kind and size with
 * fstat, then read to the end. Since the checks look at the open descriptor and not at the path
 * again, a file renamed or replaced meanwhile cannot slip past them. The size limit holds twice,
 * against the reported size and against the bytes really read.
 */
#include "sim/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "sim/printable_text.h"

namespace sim {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// Uses a larger unit only when it divides evenly, so the figure stays exact: 65536 gives "64 KiB",
// but 1536 gives "1536 bytes".
std::string sizeText(size_t bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

bool readSmallFile(const std::string& path, size_t maxBytes, const std::string& what,
                   std::string* text, std::string* error, bool* missing) {
    const std::string name = (what.empty() ? "" : what + " ") + printableText(path);
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    if (missing) *missing = false;
    // O_NOCTTY keeps a terminal named by the path from becoming the controlling terminal before
    // the kind check below refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int saved = errno;
        if (missing && saved == ENOENT) {
            *missing = true;
            return false;
        }
        return refuse("cannot read " + name + ": " + std::strerror(saved));
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        // Saved first, because close() may overwrite errno.
        const int saved = errno;
        ::close(fd);
        return refuse("cannot read " + name + ": " + std::strerror(saved));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("cannot read " + name + ": it is " + kindOf(st.st_mode) +
                      ", not a regular file");
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return refuse(name + " has " + std::to_string(st.st_size) + " bytes, more than the " +
                      sizeText(maxBytes) + " it may have");
    }
    std::string data;
    data.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            return refuse("cannot read " + name + ": " + std::strerror(saved));
        }
        if (n == 0) break;
        data.append(chunk, static_cast<size_t>(n));
        // Checked after each chunk, so the buffer passes the limit by at most one chunk of 64 KiB.
        if (data.size() > maxBytes) {  // it grew while being read
            ::close(fd);
            return refuse(name + " has more than the " + sizeText(maxBytes) + " it may have");
        }
    }
    ::close(fd);
    *text = std::move(data);
    // The caller's string is assigned only on success; a refusal leaves it as it was.
    return true;
}

}  // namespace sim
