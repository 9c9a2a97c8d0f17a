// Every reader takes a regular file only, and no more of it than it can use.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "regs/command_file.h"
#include "services/regular_file_read.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Checks readRegularFile, createFileIfMissing and loadCommandFileImage against real files made in
// temporary folders. The read test is a table: each row makes its own target, reads it with a
// limit and compares the status, the bytes and the flag for a longer file. The other tests cover a
// file without read permission, creation next to names that already exist, and a loader that must
// leave the caller's image as it was unless it loads. FIFOs and /dev/zero come up repeatedly
// because a plain open of the first can block and a read of the second never reaches an end.
void put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// One row of the read table. `make` is a plain function pointer, so its lambda cannot capture and
// gets all it needs through the path.
struct ReadCase {
    const char* what;
    void (*make)(const fs::path& file);
    size_t limit;
    FileReadStatus status;
    const char* bytes;
    bool longer;
};

TEST(ReadRegularFile, WhatIsReadAndWhatIsRefused) {
    const ReadCase cases[] = {
        {"a regular file", [](const fs::path& f) { put(f, "abc"); }, 10, FileReadStatus::kRead,
         "abc", false},
        {"exactly the limit", [](const fs::path& f) { put(f, "abcd"); }, 4, FileReadStatus::kRead,
         "abcd", false},
        {"above the limit", [](const fs::path& f) { put(f, "abcde"); }, 4, FileReadStatus::kRead,
         "abcd", true},
        {"an empty file", [](const fs::path& f) { put(f, ""); }, 4, FileReadStatus::kRead, "",
         false},
        {"a link to a regular file",
         [](const fs::path& f) {
             // The link text is the bare name "f.real", which resolves from the link's own folder,
             // wherever the temporary folder lies.
             put(f.string() + ".real", "xy");
             fs::create_symlink(f.filename().string() + ".real", f);
         },
         4, FileReadStatus::kRead, "xy", false},
        {"missing", [](const fs::path&) {}, 4, FileReadStatus::kMissing, "", false},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, 4,
         FileReadStatus::kNotRegular, "", false},
        {"a FIFO without a writer does not block",
         [](const fs::path& f) { ::mkfifo(f.c_str(), 0644); }, 4, FileReadStatus::kNotRegular, "",
         false},
        {"a link to an endless device",
         [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, 4,
         FileReadStatus::kNotRegular, "", false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row means "f" does not exist until `make` runs; the "missing" row,
        // whose `make` does nothing, depends on that.
        TempFolder dir;
        const fs::path file = dir.path() / "f";
        c.make(file);
        const FileRead read = readRegularFile(file.c_str(), c.limit);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.bytes);
        // With a limit of 4, "abcd" and "abcde" give the same four bytes, so only this flag tells
        // a complete read from a cut one.
        EXPECT_EQ(read.longer, c.longer);
    }
}

TEST(ReadRegularFile, WithoutReadPermission) {
    TempFolder dir;
    const fs::path file = dir.path() / "f";
    put(file, "secret");
    ::chmod(file.c_str(), 0);
    // Root reads whatever the mode says; anybody else is refused.
    const FileRead read = readRegularFile(file.c_str(), 10);
    EXPECT_EQ(read.status, ::geteuid() == 0 ? FileReadStatus::kRead : FileReadStatus::kUnreadable);
}

TEST(CreateFileIfMissing, MakesAnEmptyFileAndLeavesAnythingElseAlone) {
    TempFolder dir;
    const fs::path fresh = dir.path() / "default.ini";
    EXPECT_TRUE(createFileIfMissing(fresh.c_str()));
    EXPECT_TRUE(fs::is_regular_file(fresh));
    EXPECT_EQ(fs::file_size(fresh), 0u);

    // Four bytes of content make a truncating call visible: the size would fall back to 0.
    put(fresh, "kept");
    EXPECT_TRUE(createFileIfMissing(fresh.c_str()));
    EXPECT_EQ(fs::file_size(fresh), 4u);

    const fs::path fifo = dir.path() / "pipe.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_TRUE(createFileIfMissing(fifo.c_str()));  // returns at once: it is not opened
    EXPECT_TRUE(fs::is_fifo(fifo));

    // The parent folder "no" does not exist, so creation has to fail rather than make folders on
    // the way.
    EXPECT_FALSE(createFileIfMissing((dir.path() / "no" / "such.ini").c_str()));
}

TEST(CommandFileLoad, OnlyRegularFilesOfASaneSize) {
    TempFolder dir;
    const fs::path fifo = dir.path() / "pipe.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path big = dir.path() / "big.ini";
    const std::string line = "Identify= 0000 0000 0000 0000 0000 0000 a0 ec\r\n";
    std::string content;
    while (content.size() <= kCommandFileMaxBytes) content += line;
    put(big, content);
    const fs::path fits = dir.path() / "fits.ini";
    // Dividing first rounds the limit down to whole lines. A line has 47 bytes, so a limit of 100
    // would give 100 / 47 * 47 = 94, two full lines.
    put(fits, content.substr(0, kCommandFileMaxBytes / line.size() * line.size()));

    struct Case {
        std::string path;
        CommandFileLoad expected;
    };
    const Case cases[] = {
        {fifo.string(), CommandFileLoad::kNotRegular},
        {"/dev/zero", CommandFileLoad::kNotRegular},
        {dir.path().string(), CommandFileLoad::kNotRegular},
        {big.string(), CommandFileLoad::kTooLarge},
        {(dir.path() / "none.ini").string(), CommandFileLoad::kCannotOpen},
        {fits.string(), CommandFileLoad::kLoaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CommandFileImage image;
        // A marker entry: a refused load must leave it as the single tail entry.
        image.tail.push_back({"untouched", -1});
        EXPECT_EQ(loadCommandFileImage(c.path.c_str(), image), c.expected);
        if (c.expected == CommandFileLoad::kLoaded) {
            EXPECT_EQ(image.entries.size(), kCommandFileMaxBytes / line.size());
        } else {
            EXPECT_EQ(image.tail.size(), 1u);
            EXPECT_TRUE(image.entries.empty());
        }
    }
}

}  // namespace
