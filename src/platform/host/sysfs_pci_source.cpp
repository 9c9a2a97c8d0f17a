#include "platform/host/sysfs_pci_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

namespace {
constexpr uint8_t kTimingFirst = 0x40;
constexpr uint8_t kTimingEnd = 0x44;  // one past 43h
constexpr uint16_t kIntelVendor = 0x8086;
constexpr uint8_t kMassStorageClass = 0x01;
constexpr uint8_t kIdeSubclass = 0x01;
}  // namespace

SysfsPciSource::SysfsPciSource(std::string rootDir) : root_(std::move(rootDir)) {}

std::string SysfsPciSource::configPath(uint8_t bus, uint8_t device, uint8_t function) const {
    char name[32];
    std::snprintf(name, sizeof name, "/0000:%02x:%02x.%x/config", bus, device & 0x1F, function & 7);
    return root_ + name;
}

uint32_t SysfsPciSource::readDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
    const int fd = open(configPath(bus, device, function).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0xFFFFFFFFu;  // no such function: the bus reads all ones
    uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // Bytes the kernel does not give (past the end of the space shown) read as all ones too.
    const ssize_t got = pread(fd, bytes, sizeof bytes, reg & 0xFC);
    close(fd);
    if (got < 0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool SysfsPciSource::writeAllowed(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg,
                                  unsigned size) {
    if (size == 0 || size > 4 || reg < kTimingFirst || reg + size > kTimingEnd) return false;
    const uint32_t id = readDword(bus, device, function, 0x00);
    const uint32_t classCode = readDword(bus, device, function, 0x08);
    return (id & 0xFFFF) == kIntelVendor && (classCode >> 24) == kMassStorageClass &&
           ((classCode >> 16) & 0xFF) == kIdeSubclass;
}

void SysfsPciSource::write(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg,
                           uint32_t value, unsigned size) {
    if (!writeAllowed(bus, device, function, reg, size)) return;
    const int fd = open(configPath(bus, device, function).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    uint8_t bytes[4];
    for (unsigned i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    // A failed write leaves the register as it was, which is what the program reads back.
    [[maybe_unused]] const ssize_t written = pwrite(fd, bytes, size, reg);
    close(fd);
}

}  // namespace platform
