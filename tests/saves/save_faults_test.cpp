// Each kind of save meets a read-only file, a folder that takes no new files and a full disk:
// the save says it failed, the previous file is there as it was, and nothing else is.
#include <sys/stat.h>
#include <unistd.h>

#include "save_child.h"
#include "saves_fixture.h"

namespace {

using namespace saves;

constexpr char kTarget[] = "saved";

TEST_F(SavesTest, ReadOnlyFileIsRefusedAndKept) {
    for (const SaveKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        TempFolder dir;
        const fs::path target = dir.path() / kTarget;
        ASSERT_TRUE(kind.save(target, 0));
        const std::string previous = contentOf(target);
        ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
        EXPECT_FALSE(kind.save(target, 1));
        EXPECT_TRUE(contentOf(target) == previous) << "the file changed";
        struct stat info {};
        ::stat(target.c_str(), &info);
        EXPECT_EQ(info.st_mode & 07777, 0444u);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{kTarget});
    }
}

// The folder of a writable file takes no new files: a whole new copy cannot be made beside it,
// and rewriting the file where it is could leave it half old, half new. The save fails and the
// file stays as it was; a new file there is not created at all.
TEST_F(SavesTest, FolderThatTakesNoNewFilesKeepsThePreviousFile) {
    for (const SaveKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        TempFolder dir;
        const fs::path target = dir.path() / kTarget;
        ASSERT_TRUE(kind.save(target, 0));
        const std::string previous = contentOf(target);
        // As root the save runs as nobody, who owns the file but may not write the folder.
        if (runningAsRoot()) {
            ASSERT_EQ(::chown(target.c_str(), kNobody, kNoGroup), 0);
        } else {
            ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        }
        const auto replaced = decodeOutcome(runInChild(
            [&] {
                const bool saved = kind.save(target, 1);
                return encodeOutcome({saved, contentOf(target), namesIn(dir.path())});
            },
            true));
        const auto created = runInChild(
            [&] { return std::string(kind.save(dir.path() / "new", 1) ? "saved" : "failed"); },
            true);
        ::chmod(dir.path().c_str(), 0755);
        ASSERT_TRUE(replaced);
        EXPECT_FALSE(replaced->saved);
        EXPECT_TRUE(replaced->content == previous) << "the file changed";
        EXPECT_EQ(replaced->names, std::vector<std::string>{kTarget});
        EXPECT_EQ(created, "failed");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{kTarget});
    }
}

// A disk that fills up while the new content is written.
TEST_F(SavesTest, FullDiskKeepsThePreviousFileAndLeavesNothing) {
    const FullDisk disk = fullDiskKind();
    for (const SaveKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        SCOPED_TRACE(disk == FullDisk::kTmpfs ? "a full 64 KB tmpfs" : "a file size limit");
        TempFolder dir;
        const fs::path target = dir.path() / kTarget;
        const auto outcome = decodeOutcome(runInChild([&] {
            if (disk == FullDisk::kTmpfs && !mountSmallTmpfs(dir.path())) return std::string();
            if (!kind.save(target, 0)) return std::string();
            const std::string previous = contentOf(target);
            makeDiskFull(disk, dir.path() / "filler", 256);
            const bool saved = kind.save(target, 1);
            std::vector<std::string> names = namesIn(dir.path());
            std::erase(names, "filler");
            // Whether the file still holds the previous content, and how it begins.
            std::string found(1, contentOf(target) == previous ? '1' : '0');
            found += contentOf(target).substr(0, 64);
            return encodeOutcome({saved, found, names});
        }));
        ASSERT_TRUE(outcome) << "the child could not set up its full disk";
        EXPECT_FALSE(outcome->saved);
        EXPECT_EQ(outcome->content.substr(0, 1), "1") << outcome->content;
        EXPECT_EQ(outcome->names, std::vector<std::string>{kTarget});
    }
}

}  // namespace
