#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/medium.h"
#include "sim/printable_text.h"

namespace sim {

std::unique_ptr<ImageMedium> ImageMedium::open(const std::string& path, bool readOnly,
                                               std::string* error) {
    // O_NONBLOCK: a FIFO must not hold the start; it is refused below.
    int fd =
        ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (error)
            *error = "cannot open image " + printableText(path) + ": " + std::strerror(errno);
        return nullptr;
    }
    // A disk image is a file or a disk; anything else has no sectors to offer.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        ::close(fd);
        if (error)
            *error = "image " + printableText(path) + " is not a regular file or a block device";
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::unique_ptr<ImageMedium>(new ImageMedium(fd, readOnly));
}

ImageMedium::~ImageMedium() {
    ::close(fd_);
}

uint64_t ImageMedium::fileSectors() const {
    // The end of the file; for a block device (whose st_size is 0) the size of the disk.
    off_t end = lseek(fd_, 0, SEEK_END);
    return end > 0 ? static_cast<uint64_t>(end) / 512 : 0;
}

void ImageMedium::read(uint64_t lba, uint8_t* sector) {
    ssize_t got = pread(fd_, sector, 512, static_cast<off_t>(lba * 512));
    size_t have = got > 0 ? static_cast<size_t>(got) : 0;
    if (have < 512) std::memset(sector + have, 0, 512 - have);
}

void ImageMedium::write(uint64_t lba, const uint8_t* sector) {
    if (readOnly_) return;
    // A short write leaves the file as the host's file system allows; the drive has no way to
    // report it other than as a write fault, which a raw image never needs.
    ssize_t put = pwrite(fd_, sector, 512, static_cast<off_t>(lba * 512));
    (void)put;
}

void ImageMedium::eraseAll() {
    if (readOnly_) return;
    struct stat st {};
    if (fstat(fd_, &st) != 0) return;
    // Truncating and re-extending leaves a file of the same size that reads as zeros.
    if (ftruncate(fd_, 0) == 0) {
        int rc = ftruncate(fd_, st.st_size);
        (void)rc;
    }
}

}  // namespace sim
