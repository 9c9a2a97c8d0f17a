// A file holding the user's work is replaced whole or not at all.
#include "services/atomic_file_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReplaceFileAtomically, CreatesAndReplacesWithExactBytes) {
    TempFolder dir;
    const fs::path file = dir.path() / "cmds.ini";
    ASSERT_TRUE(replaceFileAtomically(file.c_str(), "first\r\n"));
    EXPECT_EQ(contentOf(file), "first\r\n");
    const std::string binary("a\0b\r\n\x1a", 6);
    ASSERT_TRUE(replaceFileAtomically(file.c_str(), binary));
    EXPECT_EQ(contentOf(file), binary);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileAtomically, FailureLeavesTheOldContentAndNoTemporary) {
    TempFolder dir;
    // A folder in the file's place cannot be replaced by a file: the rename fails.
    const fs::path blocked = dir.path() / "saved.bin";
    fs::create_directory(blocked);
    std::ofstream(blocked / "inside") << "kept";
    EXPECT_FALSE(replaceFileAtomically(blocked.c_str(), "new"));
    EXPECT_EQ(contentOf(blocked / "inside"), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    // No folder to write into at all.
    EXPECT_FALSE(replaceFileAtomically((dir.path() / "missing" / "x.ini").c_str(), "new"));
}

}  // namespace
