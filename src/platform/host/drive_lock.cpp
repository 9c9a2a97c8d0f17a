#include "platform/host/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

std::string hexPort(uint16_t port) {
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", port);
    return text;
}

// Takes the lock without waiting: a drive in use is reported, not queued for.
bool lockNow(int fd, int* error) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        *error = errno;
        return false;
    }
    return true;
}

std::string processName(const std::string& procRoot, const std::string& pid) {
    std::ifstream in(procRoot + "/" + pid + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string describePid(const std::string& procRoot, const std::string& pid) {
    const std::string name = processName(procRoot, pid);
    return "pid " + pid + (name.empty() ? "" : " (" + name + ")");
}

// The pid a channel's lock file holds: digits only, whatever else a stray writer left there.
std::string pidInFile(int fd) {
    char text[32] = {};
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    std::string pid;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) pid += text[i];
    return pid;
}

}  // namespace

DriveLock::DriveLock(DriveLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

DriveLock& DriveLock::operator=(DriveLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void DriveLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the last descriptor of the open file drops its lock
    fd_ = -1;
}

std::string DriveLock::channelLockPath(uint16_t base, const std::string& lockDir) {
    char name[32];
    std::snprintf(name, sizeof name, "morv-ata-%x.lock", base);
    return lockDir + "/" + name;
}

DriveLock DriveLock::forChannel(uint16_t base, const std::string& lockDir, std::string* refusal) {
    const std::string path = channelLockPath(base, lockDir);
    auto refuse = [&](const std::string& why) {
        if (refusal) *refusal = why;
        return DriveLock();
    };
    // No link is followed and nothing but a plain file is taken: in a folder every user may
    // write to, a link planted there must not make root create or lock another file.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        return refuse("Не открыть файл блокировки канала " + hexPort(base) + " " + path + ": " +
                      std::strerror(errno) +
                      "; без него MORV не знает, не работает ли с каналом другая копия, и "
                      "канал не трогает");
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("Файл блокировки канала " + hexPort(base) + " " + path +
                      " не обычный файл; MORV канал не трогает");
    }
    int error = 0;
    if (!lockNow(fd, &error)) {
        const std::string pid = pidInFile(fd);
        ::close(fd);
        if (error != EWOULDBLOCK) {
            return refuse("Не заблокировать канал " + hexPort(base) + " (" + path +
                          "): " + std::strerror(error) + "; MORV канал не трогает");
        }
        return refuse("Канал " + hexPort(base) + " занят: с ним работает другая копия MORV" +
                      (pid.empty() ? std::string() : " (" + describePid("/proc", pid) + ")") +
                      ". MORV не будет его трогать");
    }
    // Without the pid the lock still keeps a second copy out; that copy is only told less.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, pid.data(), pid.size(), 0);
    return DriveLock(fd);
}

DriveLock DriveLock::forDevice(const std::string& node, std::string* refusal,
                               const std::string& procRoot) {
    auto refuse = [&](const std::string& why) {
        if (refusal) *refusal = why;
        return DriveLock();
    };
    // Read-only is enough for flock, and opens no write path to the disk of its own.
    const int fd = ::open(node.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return refuse("Не открыть " + node + " для блокировки: " + std::strerror(errno) +
                      "; MORV диск не трогает");
    }
    int error = 0;
    if (!lockNow(fd, &error)) {
        struct stat st {};
        const bool known = fstat(fd, &st) == 0;
        ::close(fd);
        if (error != EWOULDBLOCK) {
            return refuse("Не заблокировать " + node + ": " + std::strerror(error) +
                          "; MORV диск не трогает");
        }
        const std::string holder =
            known ? flockHolder(st.st_dev, st.st_ino, procRoot) : std::string();
        return refuse("Диск " + node + " занят: его держит " +
                      (holder.empty() ? std::string("другой процесс") : "процесс " + holder) +
                      " (блокировка flock). MORV не будет его трогать");
    }
    return DriveLock(fd);
}

std::string flockHolder(uint64_t device, uint64_t inode, const std::string& procRoot) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:02:131090 0 EOF"; a waiter's line has "->" after the
    // number and holds nothing. The device numbers are hexadecimal, the inode decimal.
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(device), minor(device),
                  static_cast<unsigned long long>(inode));
    std::ifstream in(procRoot + "/locks");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        fields >> number >> kind;
        if (kind == "->" || kind != "FLOCK") continue;
        fields >> mode >> access >> pid >> file;
        if (file == wanted) return describePid(procRoot, pid);
    }
    return {};
}

}  // namespace platform
