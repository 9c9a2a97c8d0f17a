// Each kind of save, killed with SIGKILL at random moments while a child saves it over and over
// (a small content and a large one by turns): afterwards the file holds the previous content or
// the new one, whole, and no temporary is left beside it. Also in a folder that takes no new
// files, where a save may not touch the file at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <thread>

#include "save_child.h"
#include "saves_fixture.h"

namespace {

using namespace saves;
using Clock = std::chrono::steady_clock;

constexpr char kTarget[] = "saved";

bool hasUnnamedFiles(const fs::path& folder) {
    const int probe = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) return false;
    ::close(probe);
    return true;
}

struct KillTally {
    int kills = 0;
    int previous = 0;  // the small content
    int next = 0;      // the large content
    int torn = 0;
    int leftBehind = 0;
};

class SaveKillTest : public SavesTest {
  protected:
    // Kills a child that saves `kind` in a loop into `target`, `kills` times, and checks the
    // folder after each kill.
    KillTally killWhileSaving(const SaveKind& kind, const fs::path& target, int kills,
                              bool asNobody, const std::string& small, const std::string& large,
                              std::chrono::microseconds saveTime) {
        KillTally tally;
        std::mt19937 random(std::random_device{}());
        // Up to a few saves' time, so a kill lands anywhere in a save and between saves.
        std::uniform_int_distribution<long> delay(0, 3 * std::max<long>(saveTime.count(), 200));
        for (int k = 0; k < kills; ++k) {
            const pid_t child = ::fork();
            if (child == 0) {
                if (asNobody && runningAsRoot() &&
                    (::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
                    ::_exit(99);
                for (int round = 1;; ++round) kind.save(target, round & 1);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";
            ++tally.kills;
            const std::string left = contentOf(target);
            if (left == small) {
                ++tally.previous;
            } else if (left == large) {
                ++tally.next;
            } else {
                ++tally.torn;
                ADD_FAILURE() << kind.name << ": a torn file of " << left.size() << " bytes (small "
                              << small.size() << ", large " << large.size() << ")";
            }
            // Killed between naming its temporary and the rename, the child leaves the
            // temporary (nothing else); the next save in the folder takes it away.
            const fs::path folder = target.parent_path();
            if (namesIn(folder) != std::vector<std::string>{kTarget}) {
                ++tally.leftBehind;
                const std::string own = ".morv-" + std::to_string(child) + "-";
                for (const std::string& name : namesIn(folder))
                    EXPECT_TRUE(name == kTarget || name.rfind(own, 0) == 0) << name;
                EXPECT_TRUE(kind.save(folder / "next", 0) || asNobody);
                fs::remove(folder / "next");
                EXPECT_EQ(namesIn(folder), std::vector<std::string>{kTarget});
            }
        }
        return tally;
    }

    static void tell(const std::string& kind, const char* place, const KillTally& t) {
        std::printf(
            "[  saves   ] %s, %s: %d kills: %d previous, %d new, %d torn, %d with a temporary "
            "until the next save\n",
            kind.c_str(), place, t.kills, t.previous, t.next, t.torn, t.leftBehind);
    }
};

TEST_F(SaveKillTest, KilledSaveLeavesThePreviousOrTheNewFileWholeAndNothingElse) {
    for (const SaveKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        TempFolder dir, scratch;
        if (!hasUnnamedFiles(dir.path()))
            GTEST_SKIP() << "this file system has no unnamed files: a killed save leaves its "
                            "named temporary";
        // Both contents as a save that runs to its end writes them, and how long a large one takes.
        ASSERT_TRUE(kind.save(scratch.path() / "small", 0));
        const auto start = Clock::now();
        ASSERT_TRUE(kind.save(scratch.path() / "large", 1));
        const auto saveTime =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        const std::string small = contentOf(scratch.path() / "small");
        const std::string large = contentOf(scratch.path() / "large");
        ASSERT_NE(small, large);

        const fs::path target = dir.path() / kTarget;
        ASSERT_TRUE(kind.save(target, 0));
        tell(kind.name, "writable folder",
             killWhileSaving(kind, target, 40, false, small, large, saveTime));
    }
}

TEST_F(SaveKillTest, KilledSaveInAFolderThatTakesNoNewFilesLeavesThePreviousFile) {
    for (const SaveKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        TempFolder dir, scratch;
        ASSERT_TRUE(kind.save(scratch.path() / "large", 1));
        const std::string large = contentOf(scratch.path() / "large");
        const fs::path target = dir.path() / kTarget;
        ASSERT_TRUE(kind.save(target, 0));
        const std::string small = contentOf(target);
        if (runningAsRoot()) {
            ASSERT_EQ(::chown(target.c_str(), kNobody, kNoGroup), 0);
        } else {
            ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        }
        const KillTally tally =
            killWhileSaving(kind, target, 20, true, small, large, std::chrono::microseconds(2000));
        ::chmod(dir.path().c_str(), 0755);
        EXPECT_EQ(tally.previous, tally.kills);
        tell(kind.name, "folder without room", tally);
    }
}

}  // namespace
