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

namespace {
// The bytes [offset, offset + bytes) moved by `access` (pread or pwrite), called again for what
// the host left (a signal, a block device's boundary) until it moves nothing or fails; the bytes
// moved.
template <class Access>
size_t moveAll(size_t bytes, uint64_t offset, Access access) {
    size_t moved = 0;
    while (moved < bytes) {
        const ssize_t n = access(moved, bytes - moved, static_cast<off_t>(offset + moved));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        moved += static_cast<size_t>(n);
    }
    return moved;
}
}  // namespace

void ImageMedium::readRun(uint64_t lba, uint32_t count, uint8_t* sectors) {
    const size_t bytes = size_t{count} * 512;
    const size_t have = moveAll(bytes, lba * 512, [&](size_t at, size_t n, off_t offset) {
        return pread(fd_, sectors + at, n, offset);
    });
    // What lies past the end of the file, or what the host cannot read, reads as zeros.
    if (have < bytes) std::memset(sectors + have, 0, bytes - have);
}

uint32_t ImageMedium::writeRun(uint64_t lba, uint32_t count, const uint8_t* sectors) {
    // A read-only image takes the writes and keeps the file as it was.
    if (readOnly_) return count;
    // A full file system, a file size limit, a disk that fails: the sectors from the first one
    // not stored whole are not on the medium, and the drive says so.
    const size_t put = moveAll(
        size_t{count} * 512, lba * 512,
        [&](size_t at, size_t n, off_t offset) { return pwrite(fd_, sectors + at, n, offset); });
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
