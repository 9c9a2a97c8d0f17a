// One program per drive on a real machine. A handle that works on a channel or a disk holds an
// exclusive BSD lock (flock) for as long as it does, so that a second copy of the program, a
// job runner or a partitioning tool does not send commands to the same drive in the middle of
// another's sequence:
// - a disk reached through the kernel (--device): the lock is on its device node, the
//   convention udev and the partitioning tools follow;
// - a channel reached through the ports (--direct): the lock is on a file per channel,
//   morv-ata-<base port in hex>.lock in the lock folder (/run/lock), which holds the pid of the
//   process that has it, so a second copy can say who works on the channel.
// A refusal never touches the drive. The locks go with the descriptor: a process that ends
// releases them, however it ends.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class DriveLock {
  public:
    DriveLock() = default;
    ~DriveLock() { release(); }
    DriveLock(DriveLock&& other) noexcept;
    DriveLock& operator=(DriveLock&& other) noexcept;
    DriveLock(const DriveLock&) = delete;
    DriveLock& operator=(const DriveLock&) = delete;

    // The lock of the channel whose command block starts at `base`, in `lockDir`. Not held when
    // another process has it or the file cannot be made; `refusal` (UTF-8) then says why.
    static DriveLock forChannel(uint16_t base, const std::string& lockDir, std::string* refusal);
    // The lock of the disk node at `node` (a regular file stands in for one). The holder of a
    // lock in the way is looked up in `procRoot`/locks.
    static DriveLock forDevice(const std::string& node, std::string* refusal,
                               const std::string& procRoot = "/proc");

    // The name of the channel's lock file in `lockDir`.
    static std::string channelLockPath(uint16_t base, const std::string& lockDir);

    bool held() const { return fd_ >= 0; }
    void release();

  private:
    explicit DriveLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The process holding a BSD lock on the file with this device and inode number, as
// `procRoot`/locks lists it: "pid 1234 (name)", or empty when none is listed.
std::string flockHolder(uint64_t device, uint64_t inode, const std::string& procRoot = "/proc");

}  // namespace platform
