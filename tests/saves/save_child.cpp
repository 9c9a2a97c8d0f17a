/*
 * Runs a piece of a test in a forked child and brings its result back to the parent as bytes over
 * a pipe. What the piece does to its own process, such as dropping root, mounting a tmpfs or
 * limiting file sizes, ends with the child. A SaveOutcome crosses the pipe as text, packed by
 * encodeOutcome and unpacked by decodeOutcome. fullDiskKind finds out which way of filling a disk
 * works here, and makeDiskFull applies it to the calling process.
 */
#include "save_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>

namespace saves {

bool runningAsRoot() {
    return ::geteuid() == 0;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeContent(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> runInChild(const std::function<std::string()>& piece, bool asNobody) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The group goes first: after setuid the process has no right left to change it.
        if (asNobody && runningAsRoot() && (::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
            ::_exit(99);
        const std::string text = piece();
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t wrote = ::write(pipeEnds[1], text.data() + done, text.size() - done);
            if (wrote <= 0) ::_exit(98);
            done += static_cast<size_t>(wrote);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    if (child < 0) {
        ::close(pipeEnds[0]);
        return std::nullopt;
    }
    // A piece that hangs is a failure, not a hung suite.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string text;
    bool ended = false;
    // The pipe is drained before waitpid, since a child with more text than the pipe holds would
    // block in write and never exit.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wait{pipeEnds[0], POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0) continue;
        char chunk[65536];
        const ssize_t got = ::read(pipeEnds[0], chunk, sizeof chunk);
        if (got <= 0) {
            ended = true;
            break;
        }
        text.append(chunk, static_cast<size_t>(got));
    }
    ::close(pipeEnds[0]);
    // Without the kill, waitpid would block on a child that still hangs.
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// Saved, with names a and b and content xy, becomes "1a/b/\nxy"; a file name cannot hold the slash
// that ends it.
std::string encodeOutcome(const SaveOutcome& outcome) {
    std::string text(1, outcome.saved ? '1' : '0');
    for (const std::string& name : outcome.names) {
        text += name;
        text += '/';
    }
    text += '\n';
    text += outcome.content;
    return text;
}

std::optional<SaveOutcome> decodeOutcome(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    SaveOutcome outcome;
    outcome.saved = (*text)[0] == '1';
    const size_t end = text->find('\n');
    if (end == std::string::npos) return std::nullopt;
    size_t from = 1;
    // A slash inside the content lies past end, and npos is larger than end, so both stop the
    // loop.
    for (size_t slash; (slash = text->find('/', from)) < end; from = slash + 1)
        outcome.names.push_back(text->substr(from, slash - from));
    outcome.content = text->substr(end + 1);
    return outcome;
}

bool mountSmallTmpfs(const fs::path& folder) {
    // Mounts are made private before the tmpfs goes on, or it could propagate out of the new
    // namespace.
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
}

FullDisk fullDiskKind() {
    static const FullDisk kind = [] {
        const fs::path probe =
            fs::temp_directory_path() / ("morv-mount-probe-" + std::to_string(::getpid()));
        fs::create_directories(probe);
        const auto said =
            runInChild([&] { return std::string(mountSmallTmpfs(probe) ? "y" : "n"); });
        std::error_code ignored;
        fs::remove_all(probe, ignored);
        return said && *said == "y" ? FullDisk::kTmpfs : FullDisk::kSizeLimit;
    }();
    return kind;
}

void makeDiskFull(FullDisk kind, const fs::path& filler, size_t limit) {
    if (kind == FullDisk::kSizeLimit) {
        // By default SIGXFSZ kills the process; ignored, it lets the write fail with an error the
        // code under test can see.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        return;
    }
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string block(4096, 'f');
    // Halving from 4096 down to 1 byte uses up what space a full block no longer fits. The filler
    // must lie on the small tmpfs, or the real disk fills.
    for (size_t size = block.size(); fd >= 0 && size > 0; size /= 2) {
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    if (fd >= 0) ::close(fd);
}

}  // namespace saves
