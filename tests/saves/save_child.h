// Pieces of a save test that must run in a process of their own: as an ordinary user, on a
// file system of their own (a small tmpfs visible only to that process), or to be killed.
// A child cannot report a gtest failure, so it hands back what it found as text.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace saves {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

bool runningAsRoot();

std::string contentOf(const fs::path& file);
void writeContent(const fs::path& file, const std::string& bytes);
// The names in `folder`, sorted.
std::vector<std::string> namesIn(const fs::path& folder);

// What a child found: its piece's text, or nothing when it did not end by itself in time.
// `asNobody` drops to the ordinary user "nobody" first (as root only).
std::optional<std::string> runInChild(const std::function<std::string()>& piece,
                                      bool asNobody = false);

// A state of a folder after a save, as a child hands it back.
struct SaveOutcome {
    bool saved = false;
    std::string content;  // of the target
    std::vector<std::string> names;
};
std::string encodeOutcome(const SaveOutcome& outcome);
std::optional<SaveOutcome> decodeOutcome(const std::optional<std::string>& text);

// How a child makes its file system full.
enum class FullDisk {
    kTmpfs,      // a 64 KB tmpfs mounted on the folder in a mount namespace of its own
    kSizeLimit,  // RLIMIT_FSIZE: no file may grow past a limit (as an unprivileged user can)
};
// Which of the two this machine allows (asked once, in a child).
FullDisk fullDiskKind();
// In the child: mounts the tmpfs on `folder` (kTmpfs). False when it could not.
bool mountSmallTmpfs(const fs::path& folder);
// In the child: fills the file system of `folder` with `filler` to the last byte (kTmpfs), or
// forbids every file to grow past `limit` bytes (kSizeLimit).
void makeDiskFull(FullDisk kind, const fs::path& filler, size_t limit);

}  // namespace saves
