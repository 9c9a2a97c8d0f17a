// Every save replaces its file through writeFileAtomically: what the target is decides whether
// it is replaced, followed, refused or rewritten in place, and nothing is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ordinary_user.h"
#include "services/atomic_file_write.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs writeFileAtomically on real files and compares the returned status, the content, the mode,
// the owner or inode, and the names left in the folder. The first test is a table of target kinds;
// the others need a setup of their own, such as another user's rights, a size limit or a kill in
// the middle of a save. Where a save has to run in a child process, the child reports just an exit
// code and the parent checks the files afterwards. Comparing a whole folder listing shows at once
// that the target is there and that no temporary stayed.
std::string contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mode is set after the write, so the umask has no part in the result and a mode such as 0444
// does not stop the text from being written. Both steps follow a link.
void put(const fs::path& p, const std::string& text, mode_t mode = 0644) {
    std::ofstream(p, std::ios::binary) << text;
    ::chmod(p.c_str(), mode);
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets the result be compared with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// The result starts zeroed and the return code is dropped, so a path that cannot be examined reads
// as inode 0 and mode 0.
struct stat statOf(const fs::path& p, bool followLink = true) {
    struct stat info {};
    (followLink ? ::stat : ::lstat)(p.c_str(), &info);
    return info;
}

// The mask drops the file type bits and keeps the permissions together with the setuid, setgid and
// sticky bits.
mode_t permissions(const fs::path& p) {
    return statOf(p).st_mode & 07777;
}

// One kind of target: how it is made, what the save gives, and what must hold afterwards.
struct TargetCase {
    const char* what;
    // `dir` is where the save happens and `other` is a second folder for link targets. These are
    // std::function because several checks capture kNew by reference, so kNew has to outlive the
    // table.
    std::function<void(const fs::path& dir, const fs::path& other)> make;
    const char* saveAs;  // the name given to the save, in `dir`
    FileWriteStatus expected;
    std::function<void(const fs::path& dir, const fs::path& other)> check;
};

TEST(FileReplacement, EachKindOfTarget) {
    const std::string kNew = "new content\r\n";
    const TargetCase cases[] = {
        {"a new file gets the usual mode", [](const fs::path&, const fs::path&) {}, "f.ini",
         FileWriteStatus::kWritten,
         [&](const fs::path& dir, const fs::path&) {
             EXPECT_EQ(contentOf(dir / "f.ini"), kNew);
             // The umask can only be read by setting it, so it is changed and put back at once.
             // With a mask of 022 the expected mode is 0666 & ~022 = 0644.
             const mode_t mask = ::umask(022);
             ::umask(mask);
             EXPECT_EQ(permissions(dir / "f.ini"), 0666 & ~mask);
             EXPECT_EQ(namesIn(dir), std::vector<std::string>{"f.ini"});
         }},
        {"an existing file keeps its mode and is a new file (atomic)",
         [](const fs::path& dir, const fs::path&) { put(dir / "f.ini", "old", 0640); }, "f.ini",
         FileWriteStatus::kWritten,
         [&](const fs::path& dir, const fs::path&) {
             EXPECT_EQ(contentOf(dir / "f.ini"), kNew);
             // Under the common umask 022 a new file would get 0644, so 0640 shows that the mode
             // came from the old file.
             EXPECT_EQ(permissions(dir / "f.ini"), 0640u);
             EXPECT_EQ(namesIn(dir), std::vector<std::string>{"f.ini"});
         }},
        {"a read-only file is refused and untouched",
         [](const fs::path& dir, const fs::path&) { put(dir / "f.ini", "old", 0444); }, "f.ini",
         FileWriteStatus::kRefused,
         [](const fs::path& dir, const fs::path&) {
             // Renaming over a file needs rights on the folder, not on the file, so the refusal
             // has to come from a look at the file itself.
             EXPECT_EQ(contentOf(dir / "f.ini"), "old");
             EXPECT_EQ(permissions(dir / "f.ini"), 0444u);
             EXPECT_EQ(namesIn(dir), std::vector<std::string>{"f.ini"});
         }},
        {"a link is followed: its target is replaced in the target's folder",
         [](const fs::path& dir, const fs::path& other) {
             put(other / "real.cfg", "old", 0600);
             fs::create_symlink(other / "real.cfg", dir / "f.ini");
         },
         "f.ini", FileWriteStatus::kWritten,
         [&](const fs::path& dir, const fs::path& other) {
             // A rename onto the name as given would turn the link into a plain file and leave
             // real.cfg with its old content.
             EXPECT_TRUE(fs::is_symlink(dir / "f.ini"));
             EXPECT_EQ(contentOf(other / "real.cfg"), kNew);
             EXPECT_EQ(permissions(other / "real.cfg"), 0600u);
             EXPECT_EQ(namesIn(dir), std::vector<std::string>{"f.ini"});
             // Both folders are listed because a temporary could have stayed in either of them.
             EXPECT_EQ(namesIn(other), std::vector<std::string>{"real.cfg"});
         }},
        {"a chain of relative links, the last one dangling, creates the target",
         [](const fs::path& dir, const fs::path& other) {
             fs::create_symlink("hop", dir / "f.ini");
             // The path goes f.ini, hop, ../<other>/made.ini. Each relative text resolves from the
             // folder that holds the link, and the "../" step needs both temporary folders to have
             // the same parent.
             fs::create_symlink("../" + other.filename().string() + "/made.ini", dir / "hop");
         },
         "f.ini", FileWriteStatus::kWritten,
         [&](const fs::path& dir, const fs::path& other) {
             EXPECT_EQ(contentOf(other / "made.ini"), kNew);
             EXPECT_TRUE(fs::is_symlink(dir / "f.ini"));
             EXPECT_TRUE(fs::is_symlink(dir / "hop"));
         }},
        {"a loop of links is an error",
         [](const fs::path& dir, const fs::path&) {
             // f.ini leads to b and b back to f.ini, so following them has to give up with an
             // error instead of going round for good.
             fs::create_symlink("b", dir / "f.ini");
             fs::create_symlink("f.ini", dir / "b");
         },
         "f.ini", FileWriteStatus::kFailed,
         [](const fs::path& dir, const fs::path&) {
             EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"b", "f.ini"}));
         }},
        {"a FIFO is refused at once and stays a FIFO",
         [](const fs::path& dir, const fs::path&) { ::mkfifo((dir / "f.ini").c_str(), 0644); },
         "f.ini", FileWriteStatus::kRefused,
         [](const fs::path& dir, const fs::path&) {
             // Opening a FIFO just for writing waits for a reader, and none comes here, so a save
             // that did that would hang the test.
             EXPECT_TRUE(fs::is_fifo(dir / "f.ini"));
             EXPECT_EQ(namesIn(dir), std::vector<std::string>{"f.ini"});
         }},
        {"a folder is refused",
         [](const fs::path& dir, const fs::path&) {
             fs::create_directory(dir / "f.ini");
             // A file inside shows that the folder was neither emptied nor swapped for a file.
             put(dir / "f.ini" / "inside", "kept");
         },
         "f.ini", FileWriteStatus::kRefused,
         [](const fs::path& dir, const fs::path&) {
             EXPECT_EQ(contentOf(dir / "f.ini" / "inside"), "kept");
         }},
        {"a device behind a link is refused and stays a device",
         [](const fs::path& dir, const fs::path&) {
             // Following the link must end in a refusal: run as root, a save that replaced the
             // target would put a regular file where the system's /dev/null was.
             fs::create_symlink("/dev/null", dir / "f.ini");
         },
         "f.ini", FileWriteStatus::kRefused,
         [](const fs::path&, const fs::path&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
        {"a planted temporary name leads nowhere",
         [](const fs::path& dir, const fs::path& other) {
             put(other / "victim", "precious", 0644);
             put(dir / "f.ini", "old", 0644);
             // These names can be derived from the target's name. A save that opened one of them
             // for writing would go through the link and overwrite `victim`.
             for (const char* planted : {"f.ini.$$$", "f.ini.tmp", ".f.ini.tmp"})
                 fs::create_symlink(other / "victim", dir / planted);
         },
         "f.ini", FileWriteStatus::kWritten,
         [&](const fs::path& dir, const fs::path& other) {
             EXPECT_EQ(contentOf(other / "victim"), "precious");
             EXPECT_EQ(contentOf(dir / "f.ini"), kNew);
             // f.ini and the three planted links make four: the links were not removed and no
             // temporary was added.
             EXPECT_EQ(namesIn(dir).size(), 4u);
         }},
        {"a missing folder is an error", [](const fs::path&, const fs::path&) {}, "missing/f.ini",
         FileWriteStatus::kFailed,
         [](const fs::path& dir, const fs::path&) { EXPECT_TRUE(namesIn(dir).empty()); }},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The checks compare whole listings, so each row starts with two empty folders; a file
        // from an earlier row would upset them.
        TempFolder dir, other;
        c.make(dir.path(), other.path());
        EXPECT_EQ(writeFileAtomically((dir.path() / c.saveAs).c_str(), kNew), c.expected);
        c.check(dir.path(), other.path());
    }
}

// A file of another user's that this user may not write is refused (as root, the save runs as
// "nobody" on a file of root's).
TEST(FileReplacement, FileThisUserMayNotWriteIsRefused) {
    if (!runningAsRoot()) GTEST_SKIP() << "needs a file of another user's: run as root";
    TempFolder dir;
    const fs::path theirs = dir.path() / "morv.cfg";
    put(theirs, "old", 0644);
    // The folder is handed to the ordinary user first, so creating a temporary and renaming it
    // would work there. What stands in the way is the file alone, which is root's with mode 0644.
    const int outcome = asOrdinaryUser(dir.path(), [&] {
        return writeFileAtomically(theirs.c_str(), "new") == FileWriteStatus::kRefused ? 0 : 1;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(contentOf(theirs), "old");
    // A file replaced by the child would belong to uid 65534 instead of 0.
    EXPECT_EQ(statOf(theirs).st_uid, 0u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"morv.cfg"});
}

// A writable file in a folder that takes no new files cannot be replaced whole: it is kept.
TEST(FileReplacement, FolderWithoutRoomForATemporaryKeepsTheFile) {
    TempFolder dir;
    const fs::path file = dir.path() / "cmds.ini";
    // The old text is longer than "new", so a write in place shows up whether or not it truncates.
    put(file, "old content that is longer", 0644);
    // The child may write the file only if it owns it, since 0644 gives others no write access.
    if (runningAsRoot() && ::chown(file.c_str(), kNobody, kNoGroup) != 0) FAIL();
    const ino_t inode = statOf(file).st_ino;
    const int outcome = asOrdinaryUser(dir.path(), [&] {
        // The piece closes the folder itself, as its owner, and opens it again before returning,
        // because without root it runs in the test process and the folder must still be removable.
        // Exit code 2 keeps a failed setup apart from a wrong status, which gives 1.
        if (::chmod(dir.path().c_str(), 0555) != 0) return 2;
        const FileWriteStatus status = writeFileAtomically(file.c_str(), "new");
        ::chmod(dir.path().c_str(), 0755);
        return status == FileWriteStatus::kFailed ? 0 : 1;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(contentOf(file), "old content that is longer");
    // A replacement by rename would bring a new inode, so the same number means the same file.
    EXPECT_EQ(statOf(file).st_ino, inode);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"cmds.ini"});
}

// A save killed after naming its temporary leaves it; the next save in the folder removes the
// temporaries of processes that are gone, and nothing else.
TEST(FileReplacement, TemporariesOfDeadSavesGoWithTheNextSave) {
    TempFolder dir;
    // Gives a process number that is no longer in use. The wait matters: until it is collected, an
    // ended child still holds its number and would seem alive.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = ".morv-" + std::to_string(gone) + "-deadbeef0000.tmp";
    // The test's parent process is still running, so this name stands for a save in progress that
    // does not belong to the test itself.
    const std::string live = ".morv-" + std::to_string(::getppid()) + "-alive0000000.tmp";
    put(dir.path() / dead, "complete copy of a killed save");
    put(dir.path() / live, "a save under way");
    put(dir.path() / ".morv-notapid.tmp", "not ours");
    put(dir.path() / "keep.tmp", "the user's");
    // The name matches that of a dead save but is a folder, so matching by name alone would not be
    // enough to spare it.
    fs::create_directory(dir.path() / (".morv-" + std::to_string(gone) + "-folder0000000.tmp"));
    ASSERT_EQ(writeFileAtomically((dir.path() / "morv.cfg").c_str(), "new"),
              FileWriteStatus::kWritten);
    const std::vector<std::string> names = namesIn(dir.path());
    EXPECT_EQ(std::count(names.begin(), names.end(), dead), 0);
    for (const std::string& kept :
         {live, std::string(".morv-notapid.tmp"), std::string("keep.tmp"), std::string("morv.cfg")})
        EXPECT_EQ(std::count(names.begin(), names.end(), kept), 1) << kept;
    EXPECT_EQ(names.size(), 5u);  // the folder named like a temporary stays too
}

// The replacement has the owner of the file it replaces (only root can give a file away).
TEST(FileReplacement, OwnerIsKept) {
    if (!runningAsRoot()) GTEST_SKIP() << "only root can own a file for another user";
    TempFolder dir;
    const fs::path file = dir.path() / "morv.cfg";
    put(file, "old", 0640);
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNoGroup), 0);
    const ino_t inode = statOf(file).st_ino;
    ASSERT_EQ(writeFileAtomically(file.c_str(), "new"), FileWriteStatus::kWritten);
    EXPECT_NE(statOf(file).st_ino, inode);  // replaced, not rewritten
    // A file created by root starts with uid 0, so 65534 shows that the replacement was given to
    // the old owner.
    EXPECT_EQ(statOf(file).st_uid, kNobody);
    EXPECT_EQ(statOf(file).st_gid, kNoGroup);
    EXPECT_EQ(permissions(file), 0640u);
}

// A save that fails half way (here: the file size limit) keeps the old file and leaves nothing.
TEST(FileReplacement, FailedWriteKeepsTheOldFile) {
    TempFolder dir;
    const fs::path file = dir.path() / "buffer.bin";
    put(file, "old", 0644);
    // The limit and the ignored signal stay in the child, so the rest of the test program is not
    // affected.
    const int outcome = inChild(
        [] {
            // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored,
            // it lets the write return an error that the save can handle.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &small);
        },
        [&] {
            // 65536 bytes against a limit of 4096 means the data cannot fit, however the write is
            // split up.
            return writeFileAtomically(file.c_str(), std::string(65536, 'x')) ==
                           FileWriteStatus::kFailed
                       ? 0
                       : 1;
        });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(contentOf(file), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"buffer.bin"});
}

// A save killed while it writes leaves the old file or the new one, whole, and nothing else.
TEST(FileReplacement, KilledSaveLeavesNothingBehind) {
    TempFolder dir;
    // O_TMPFILE opens a file that has no name in the folder, so it vanishes with a killed process.
    // Where the file system lacks this, a kill may leave a named temporary and the test does not
    // apply.
    const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files";
    ::close(probe);
    const fs::path file = dir.path() / "buffer.bin";
    put(file, "old", 0644);
    // 64 << 20 is 67108864 bytes, large enough that the save is likely to be still running when
    // the kill comes. It is built before the fork so that the child spends its time on the save.
    const std::string big(64 << 20, 'x');
    const pid_t child = ::fork();
    // The child must end inside this block; running on, it would repeat the parent's checks and
    // remove the shared folder.
    if (child == 0) {
        writeFileAtomically(file.c_str(), big);
        ::_exit(0);
    }
    // The delay does not fix where the kill lands, so the checks below accept a save cut short as
    // well as a finished one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"buffer.bin"});
    const std::string left = contentOf(file);
    // Just the length is added to the message, since the content may be 64 MiB.
    EXPECT_TRUE(left == "old" || left == big) << left.size();
}

}  // namespace
