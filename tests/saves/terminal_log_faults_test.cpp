// The terminal's log is appended, not replaced: "whole" means every row in it complete with its
// CR LF, in the order the rows were logged. It stays so when the disk fills up and when the
// program is killed while it logs; and a log is never opened on a file a save would refuse.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <thread>

#include "save_child.h"
#include "support/temp_folder.h"
#include "terminal/terminal_log.h"

namespace {

using namespace saves;

constexpr size_t kRowCells = 79;
constexpr size_t kRowBytes = kRowCells + 2;

// Row `n`: its number, then letters that change with it, so that a row out of place shows.
std::string row(int n) {
    char head[16];
    std::snprintf(head, sizeof head, "%07d ", n);
    std::string text(head);
    while (text.size() < kRowCells) text += static_cast<char>('A' + (n + text.size()) % 26);
    return text;
}

void logRows(TerminalLog& log, int from, int to) {
    for (int n = from; n < to && log.isOpen(); ++n) log.writeRow(row(n).data(), kRowCells);
}

// How many whole rows `content` holds, all of them rows 0, 1, 2... in order; -1 when a row is
// broken or out of place. The bytes after the last whole row are returned in `tail`.
long wholeRows(const std::string& content, std::string& tail) {
    const size_t rows = content.size() / kRowBytes;
    for (size_t n = 0; n < rows; ++n) {
        if (content.compare(n * kRowBytes, kRowBytes, row(static_cast<int>(n)) + "\r\n") != 0)
            return -1;
    }
    tail = content.substr(rows * kRowBytes);
    return static_cast<long>(rows);
}

TEST(TerminalLogFaults, FilesALogMayNotGoToAreRefusedUntouched) {
    TempFolder dir;
    const fs::path readOnly = dir.path() / "read-only.log";
    writeContent(readOnly, "kept");
    ::chmod(readOnly.c_str(), 0444);
    const fs::path fifo = dir.path() / "fifo.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(dir.path() / "folder.log");
    for (const fs::path& target : {readOnly, fifo, dir.path() / "folder.log"}) {
        SCOPED_TRACE(target.filename().string());
        TerminalLog log;
        EXPECT_FALSE(log.open(target.string()));  // at once: no wait for a FIFO's reader
        EXPECT_FALSE(log.isOpen());
    }
    EXPECT_EQ(contentOf(readOnly), "kept");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"fifo.log", "folder.log", "read-only.log"}));
}

// A folder that takes no new files gets no new log; a log already there may be emptied and
// written again, as a log grows in place anyway.
TEST(TerminalLogFaults, FolderThatTakesNoNewFiles) {
    TempFolder dir;
    const fs::path existing = dir.path() / "old.log";
    writeContent(existing, "an old log");
    if (runningAsRoot()) {
        ASSERT_EQ(::chown(existing.c_str(), kNobody, kNoGroup), 0);
    } else {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    }
    const auto said = runInChild(
        [&] {
            TerminalLog log;
            std::string outcome = log.open((dir.path() / "new.log").string()) ? "new " : "no-new ";
            if (log.open(existing.string())) {
                logRows(log, 0, 3);
                outcome += "old";
            }
            return outcome;
        },
        true);
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(said, "no-new old");
    std::string tail;
    EXPECT_EQ(wholeRows(contentOf(existing), tail), 3);
    EXPECT_EQ(tail, "");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"old.log"});
}

// Rows are logged until the disk takes no more: the log ends after the last whole row, closes,
// and says once that it did.
TEST(TerminalLogFaults, FullDiskEndsTheLogAfterTheLastWholeRow) {
    const FullDisk disk = fullDiskKind();
    SCOPED_TRACE(disk == FullDisk::kTmpfs ? "a full 64 KB tmpfs" : "a file size limit");
    TempFolder dir;
    const fs::path file = dir.path() / "terminal.log";
    const auto said = runInChild([&] {
        if (disk == FullDisk::kTmpfs && !mountSmallTmpfs(dir.path())) return std::string("mount");
        TerminalLog log;
        if (!log.open(file.string())) return std::string("open");
        // Some rows first, then a disk with room for part of a page more (tmpfs: the rest of
        // the log's last page) or 40 rows and a part (the size limit).
        logRows(log, 0, 30);
        makeDiskFull(disk, dir.path() / "filler", 40 * kRowBytes + 30);
        logRows(log, 30, 100000);
        std::string outcome = log.isOpen() ? "still open" : "closed";
        if (log.takeWriteFailure()) outcome += ", told";
        if (log.takeWriteFailure()) outcome += " twice";
        outcome += '\n';
        outcome += contentOf(file);
        return outcome;
    });
    ASSERT_TRUE(said);
    const size_t end = said->find('\n');
    EXPECT_EQ(said->substr(0, end), "closed, told");
    std::string tail;
    EXPECT_GE(wholeRows(said->substr(end + 1), tail), 40);
    EXPECT_EQ(tail.size(), 0u) << "a broken row at the end";
}

// A child logs rows (reopening the log now and then, which empties it) and is killed at random
// moments. Every row before the end is whole. The kernel gives up a write at a page boundary
// when the process is killed, so a row that crosses one may be cut there, and only there.
TEST(TerminalLogFaults, KilledWhileLoggingLeavesWholeRows) {
    TempFolder dir;
    const fs::path file = dir.path() / "terminal.log";
    const long page = ::sysconf(_SC_PAGESIZE);
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delay(0, 3000);
    int kills = 0, cutAtPage = 0;
    long rowsSeen = 0;
    for (int k = 0; k < 40; ++k) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (;;) {
                TerminalLog log;
                if (!log.open(file.string())) ::_exit(1);
                logRows(log, 0, 5000);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the logging child ended by itself";
        ++kills;
        const std::string content = contentOf(file);
        std::string tail;
        const long rows = wholeRows(content, tail);
        ASSERT_GE(rows, 0) << "a broken row inside the log, " << content.size() << " bytes";
        rowsSeen += rows;
        if (!tail.empty()) {
            // A kill can land inside the one write() of a row: the kernel then keeps what it
            // had copied, usually up to a page boundary, but on a loaded machine not always.
            // Only the last row may be cut, and only to a beginning of itself.
            if (content.size() % static_cast<size_t>(page) == 0) ++cutAtPage;
            EXPECT_EQ(tail, (row(static_cast<int>(rows)) + "\r\n").substr(0, tail.size()));
        }
        // Nothing but the log; not even that when the kill came before the child opened it.
        for (const std::string& name : namesIn(dir.path())) EXPECT_EQ(name, "terminal.log");
    }
    std::printf(
        "[  saves   ] terminal log: %d kills: %ld whole rows seen, %d cut at a page "
        "boundary by the kernel\n",
        kills, rowsSeen, cutAtPage);
}

}  // namespace
