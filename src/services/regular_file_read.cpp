#include "services/regular_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_descriptor.h"

namespace {

// Opens `path` for reading without blocking and keeps it only when it is a regular file, the
// check and the later reads concerning the same file: the descriptor, or -1.
int openRegular(const char* path, FileReadStatus& status, uint64_t& size) {
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    platform::FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            status = FileReadStatus::kMissing;
        } else if (errno == ENXIO || errno == EISDIR) {
            status = FileReadStatus::kNotRegular;
        } else {
            status = FileReadStatus::kUnreadable;
        }
        return -1;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        status = FileReadStatus::kUnreadable;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        status = FileReadStatus::kNotRegular;
        return -1;
    }
    status = FileReadStatus::kRead;
    size = static_cast<uint64_t>(info.st_size);
    return file.release();
}

}  // namespace

FileRead readRegularFile(const char* path, size_t limit) {
    FileRead result;
    uint64_t size = 0;
    const platform::FileDescriptor file(openRegular(path, result.status, size));
    if (!file.valid()) return result;
    // A regular file: reads may block as usual (O_NONBLOCK has no effect on them).
    char chunk[65536];
    for (;;) {
        const size_t room = limit - result.bytes.size();
        // One byte past the limit tells whether the file is longer.
        const size_t want = room < sizeof chunk ? room + 1 : sizeof chunk;
        const ssize_t got = ::read(file.get(), chunk, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            result.status = FileReadStatus::kUnreadable;
            result.bytes.clear();
            return result;
        }
        if (got == 0) break;
        const size_t taken = static_cast<size_t>(got) > room ? room : static_cast<size_t>(got);
        result.bytes.append(chunk, taken);
        if (taken < static_cast<size_t>(got)) {
            result.longer = true;
            break;
        }
    }
    result.status = FileReadStatus::kRead;
    return result;
}

bool createFileIfMissing(const char* path) {
    struct stat info {};
    if (::stat(path, &info) == 0) return true;
    // O_EXCL: if something appeared meanwhile, it is left alone.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return errno == EEXIST;
    ::close(fd);
    return true;
}

std::FILE* openRegularFile(const char* path, FileReadStatus& status, uint64_t& size) {
    platform::FileDescriptor file(openRegular(path, status, size));
    if (!file.valid()) return nullptr;
    std::FILE* stream = ::fdopen(file.get(), "rb");
    if (stream == nullptr) {
        status = FileReadStatus::kUnreadable;
        return nullptr;
    }
    file.release();  // the stream closes it now
    return stream;
}
