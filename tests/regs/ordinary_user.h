// Runs a piece of a test with the rights of an ordinary user. As root, permissions do not
// stop anything, so the piece runs in a child process that has become "nobody"; otherwise it
// runs here. The piece returns an int (0 for success) because a child cannot report a gtest
// failure; the caller checks it.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

inline bool runningAsRoot() {
    return ::geteuid() == 0;
}

// Forks, runs `setUp` then `piece` in the child and returns the child's exit code (-1 when it
// died). `setUp` may change the child's rights or limits.
inline int inChild(const std::function<void()>& setUp, const std::function<int()>& piece) {
    const pid_t child = ::fork();
    if (child == 0) {
        setUp();
        ::_exit(piece());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `piece` with the rights of an ordinary user; `folder` is given to that user first when the
// piece runs as nobody.
inline int asOrdinaryUser(const std::filesystem::path& folder, const std::function<int()>& piece) {
    if (!runningAsRoot()) return piece();
    if (::chown(folder.c_str(), kNobody, kNoGroup) != 0) return -1;
    return inChild(
        [] {
            if (::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
        },
        piece);
}
