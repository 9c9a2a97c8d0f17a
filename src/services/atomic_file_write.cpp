#include "services/atomic_file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>
#include <string>

#include "platform/file_descriptor.h"

namespace {

// The kernel's own limit for a chain of links.
constexpr int kMostLinks = 40;
constexpr int kNameAttempts = 100;

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path of the file that `path` finally names: a symbolic link in the last component is
// followed, a relative target taken from the link's folder. False on a loop or a bad link.
bool followLinks(std::string path, std::string& resolved) {
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            resolved = path;
            return true;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
        if (length <= 0) return false;
        const std::string next(target, static_cast<size_t>(length));
        path = next[0] == '/' ? next : folderOf(path) + "/" + next;
    }
    return false;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

constexpr char kTemporaryPrefix[] = ".morv-";
constexpr char kTemporarySuffix[] = ".tmp";

// A name nobody can have guessed, short enough for any file name length limit. It carries the
// process id, so that a later save can tell a temporary whose process has died.
std::string temporaryName() {
    static std::random_device seed;
    static std::mt19937_64 generator((static_cast<uint64_t>(seed()) << 32) ^ seed() ^
                                     static_cast<uint64_t>(::getpid()));
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = kTemporaryPrefix;
    name += std::to_string(::getpid());
    name += '-';
    for (int i = 0; i < 12; ++i) name += kLetters[generator() % (sizeof kLetters - 1)];
    name += kTemporarySuffix;
    return name;
}

// The process id in a name temporaryName() made; 0 for any other name.
pid_t creatorOf(std::string_view name) {
    const std::string_view prefix = kTemporaryPrefix, suffix = kTemporarySuffix;
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix) {
        return 0;
    }
    long pid = 0;
    size_t at = prefix.size();
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < 1L << 30; ++at)
        pid = pid * 10 + (name[at] - '0');
    return at < name.size() && name[at] == '-' ? static_cast<pid_t>(pid) : 0;
}

// A save killed between naming its complete temporary and renaming it over the target leaves
// the temporary behind: Linux has no call that puts an unnamed file in the place of a name. The
// next save in the folder removes such files: ours by name and owner, their process gone.
void removeDeadTemporaries(int folder) {
    const int listing = ::dup(folder);
    if (listing < 0) return;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const pid_t creator = creatorOf(entry->d_name);
        if (creator <= 0 || creator == ::getpid()) continue;
        if (::kill(creator, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to know
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(entries);
}

bool writeAll(int fd, std::string_view bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                       offset + static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// What the target is now.
struct Target {
    bool exists = false;
    struct stat info {};
};

// The complete new content in a temporary of the folder, mode and owner already those of the
// file it will replace.
class Temporary {
  public:
    explicit Temporary(int folder) : folder_(folder) {}
    ~Temporary() {
        if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // False with errno set when the folder takes no new file.
    bool create() {
#ifdef O_TMPFILE
        // An unnamed file is named through /proc/self/fd; without /proc, a named temporary.
        if (::access("/proc/self/fd", X_OK) == 0) {
            file_.reset(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
            if (file_.valid()) return true;
            // Older kernels and some file systems have no unnamed files; anything else (no
            // permission, a read-only file system) would refuse a named one too.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        }
#endif
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::string name = temporaryName();
            // O_EXCL|O_NOFOLLOW: never an existing file, never through a planted link.
            file_.reset(::openat(folder_, name.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (file_.get() >= 0) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    int fd() const {
        return file_.get();
    }

    // Gives the file the final name; true once `name` holds the new content.
    bool publish(const std::string& name, bool replacing) {
        if (name_.empty() && !giveName(name, replacing)) return false;
        if (name_ == name) {
            name_.clear();
            return true;
        }
        if (::renameat(folder_, name_.c_str(), folder_, name.c_str()) != 0) return false;
        name_.clear();
        return true;
    }

  private:
    // An unnamed file gets its name through /proc (no privilege needed) or AT_EMPTY_PATH (it
    // needs one). A new target takes its name at once: linkat never replaces a file.
    bool giveName(const std::string& finalName, bool replacing) {
        const std::string self = "/proc/self/fd/" + std::to_string(file_.get());
        auto link = [&](const std::string& name) {
            if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return true;
            if (errno == EEXIST) return false;
            return ::linkat(file_.get(), "", folder_, name.c_str(), AT_EMPTY_PATH) == 0;
        };
        if (!replacing && link(finalName)) {
            name_ = finalName;
            return true;
        }
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::string name = temporaryName();
            if (link(name)) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    int folder_;
    platform::FileDescriptor file_;
    std::string name_;  // the temporary's name while it has one
};

}  // namespace

FileWriteStatus writeFileAtomically(const char* path, std::string_view bytes) {
    std::string resolved;
    if (!followLinks(path, resolved)) return FileWriteStatus::kFailed;
    const std::string name = nameOf(resolved);
    if (name.empty() || name == "." || name == "..") return FileWriteStatus::kRefused;
    platform::FileDescriptor folder(
        ::open(folderOf(resolved).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return FileWriteStatus::kFailed;

    Target target;
    if (::fstatat(folder.get(), name.c_str(), &target.info, AT_SYMLINK_NOFOLLOW) == 0) {
        target.exists = true;
        // A link that appeared after it was followed is not ours to decide on.
        if (S_ISLNK(target.info.st_mode)) return FileWriteStatus::kFailed;
        if (!S_ISREG(target.info.st_mode)) return FileWriteStatus::kRefused;
        // Read-only for everybody is a decision of the user's, root included.
        if ((target.info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            ::faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0) {
            return FileWriteStatus::kRefused;
        }
    } else if (errno != ENOENT) {
        return FileWriteStatus::kFailed;
    }

    removeDeadTemporaries(folder.get());
    // A folder that takes no new file has no room for a whole new copy, and rewriting the file
    // where it is would leave it half old, half new if the program died on the way: the save
    // fails and the file stays as it was.
    Temporary temporary(folder.get());
    if (!temporary.create()) return FileWriteStatus::kFailed;
    if (target.exists && (target.info.st_uid != ::geteuid() || target.info.st_gid != ::getegid()) &&
        ::fchown(temporary.fd(), target.info.st_uid, target.info.st_gid) != 0) {
        // A replacement would give another user's file to this one: left as it is.
        return FileWriteStatus::kFailed;
    }
    // After fchown, which clears set-id bits.
    const mode_t mode = target.exists ? target.info.st_mode & 07777 : 0666 & ~currentUmask();
    if (!writeAll(temporary.fd(), bytes, 0) || ::fchmod(temporary.fd(), mode) != 0 ||
        ::fsync(temporary.fd()) != 0) {
        return FileWriteStatus::kFailed;
    }
    if (!temporary.publish(name, target.exists)) return FileWriteStatus::kFailed;
    // The new name itself must reach the disk before the save counts as done.
    ::fsync(folder.get());
    return FileWriteStatus::kWritten;
}

bool replaceFileAtomically(const char* path, std::string_view bytes) {
    return writeFileAtomically(path, bytes) == FileWriteStatus::kWritten;
}
