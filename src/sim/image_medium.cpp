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
    readRun(lba, 1, sector);
}

void ImageMedium::write(uint64_t lba, const uint8_t* sector) {
    writeRun(lba, 1, sector);
}

void ImageMedium::readRun(uint64_t lba, uint32_t count, uint8_t* sectors) {
    const size_t bytes = size_t{count} * 512;
    size_t have = 0;
    // The host may hand over less than asked (a signal, a block device's boundary); what lies
    // past the end of the file, or what the host cannot read, reads as zeros.
    while (have < bytes) {
        const ssize_t got =
            pread(fd_, sectors + have, bytes - have, static_cast<off_t>(lba * 512 + have));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<size_t>(got);
    }
    if (have < bytes) std::memset(sectors + have, 0, bytes - have);
}

uint32_t ImageMedium::writeRun(uint64_t lba, uint32_t count, const uint8_t* sectors) {
    // A read-only image takes the writes and keeps the file as it was.
    if (readOnly_) return count;
    const size_t bytes = size_t{count} * 512;
    size_t put = 0;
    while (put < bytes) {
        const ssize_t done =
            pwrite(fd_, sectors + put, bytes - put, static_cast<off_t>(lba * 512 + put));
        if (done < 0 && errno == EINTR) continue;
        // A full file system, a file size limit, a disk that fails: the sectors from here on
        // are not on the medium, and the drive says so.
        if (done <= 0) break;
        put += static_cast<size_t>(done);
    }
    return static_cast<uint32_t>(put / 512);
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
