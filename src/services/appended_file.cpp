#include "services/appended_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

AppendedFile::Open AppendedFile::open(const char* path) {
    close();
    // Not emptied before it is known to be a file that may be written; O_NONBLOCK keeps a FIFO
    // from waiting for a reader.
    file_.reset(::open(path, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!file_.valid()) return errno == EACCES || errno == ENXIO ? Open::kRefused : Open::kFailed;
    struct stat info {};
    Open refusal = Open::kOpened;
    if (::fstat(file_.get(), &info) != 0) {
        refusal = Open::kFailed;
    } else if (!S_ISREG(info.st_mode) || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        refusal = Open::kRefused;
    } else if (::ftruncate(file_.get(), 0) != 0) {
        refusal = Open::kFailed;
    }
    if (refusal != Open::kOpened) close();
    return refusal;
}

void AppendedFile::close() {
    file_.reset();
    length_ = 0;
}

bool AppendedFile::append(std::string_view piece) {
    if (!file_.valid()) return false;
    size_t done = 0;
    while (done < piece.size()) {
        const ssize_t wrote = ::write(file_.get(), piece.data() + done, piece.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // A part of the piece: cut back to where the last whole one ended.
            if (done > 0 && ::ftruncate(file_.get(), length_) != 0) return false;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    length_ += static_cast<off_t>(piece.size());
    return true;
}
