/*
 * Checks how paths are made absolute and split into directory and name, and how a folder on disk
 * is read into TSearchRec entries. The expandPath cases are rows of a table run by one
 * parameterised body, so a new case needs only a new row. The scan tests fill a TempFolder, scan
 * it and compare through names(), which sorts the entries, so the order the scan returns them in
 * is not tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/temp_folder.h"
#include "text/cp866.h"
#include "tv/dirscan.h"
#include "tv/hostpath.h"

namespace {

struct ExpandCase {
    const char* path;
    const char* base;
    const char* expanded;
};

class ExpandPath : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandPath, ResolvesAgainstTheBase) {
    const ExpandCase& c = GetParam();
    EXPECT_EQ(expandPath(c.path, c.base), c.expanded) << c.path << " in " << c.base;
}

// A base gives the same result with or without its closing slash. Climbing past the root stops
// there: "../../../.." from "/home/u/" has only two levels to drop and yields "/".
INSTANTIATE_TEST_SUITE_P(Cases, ExpandPath,
                         ::testing::Values(ExpandCase{"file.ini", "/home/u/", "/home/u/file.ini"},
                                           ExpandCase{"file.ini", "/home/u", "/home/u/file.ini"},
                                           ExpandCase{"/etc/x", "/home/u/", "/etc/x"},
                                           ExpandCase{"..", "/home/u/", "/home/"},
                                           ExpandCase{"../..", "/home/u/", "/"},
                                           ExpandCase{"../../../..", "/home/u/", "/"},
                                           ExpandCase{".", "/home/u/", "/home/u/"},
                                           ExpandCase{"a//b/./c/", "/", "/a/b/c/"},
                                           ExpandCase{"sub/../f", "/d/", "/d/f"},
                                           ExpandCase{"", "/d/", "/d/"}),
                         [](const ::testing::TestParamInfo<ExpandCase>& info) {
                             // GoogleTest needs a unique name for each case, so the base is part
                             // of it: "file.ini" appears with two bases.
                             return caseName(info.param.path) + "_in_" + caseName(info.param.base);
                         });

TEST(HostPath, SplitsDirectoryAndName) {
    EXPECT_EQ(directoryOf("/a/b/c.ini"), "/a/b/");
    EXPECT_EQ(nameOf("/a/b/c.ini"), "c.ini");
    // Joining the two parts gives the path back in all three cases, even when one part is empty.
    EXPECT_EQ(directoryOf("/a/b/"), "/a/b/");
    EXPECT_EQ(nameOf("/a/b/"), "");
    EXPECT_EQ(directoryOf("c.ini"), "");
    EXPECT_EQ(nameOf("c.ini"), "c.ini");
}

TEST(HostPath, CurrentDirectoryIsAbsoluteWithTrailingSlash) {
    std::string cwd = currentDirectory();
    ASSERT_FALSE(cwd.empty());
    EXPECT_EQ(cwd.front(), '/');
    EXPECT_EQ(cwd.back(), '/');
    EXPECT_TRUE(isDirectory(cwd));
}

// A directory gets a closing "/", so it cannot be mistaken for a file of the same name.
std::vector<std::string> names(const std::vector<TSearchRec>& recs) {
    std::vector<std::string> out;
    for (const TSearchRec& r : recs)
        out.push_back(std::string(r.name) + ((r.attr & FA_DIREC) ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DirScan, ListsMatchingFilesEveryDirectoryAndParent) {
    TempFolder tmp;
    ASSERT_TRUE(tmp.ok());
    tmp.write("default.ini", "12345");
    tmp.write("OTHER.INI");
    tmp.write("notes.txt");
    tmp.write(".hidden.ini");
    tmp.makeFolder("configs");
    tmp.makeFolder(".cache");
    tmp.write("отчёт.ini");

    // The pattern filters files without regard to case but not directories: configs/ stays,
    // notes.txt goes. Names starting with a dot are left out, except the parent entry.
    std::vector<TSearchRec> recs = scanDirectory(tmp.dir(), "*.ini");
    EXPECT_EQ(names(recs), (std::vector<std::string>{"../", "OTHER.INI", "configs/", "default.ini",
                                                     "отчёт.ini"}));
    for (const TSearchRec& r : recs)
        if (std::string(r.name) == "default.ini") {
            EXPECT_EQ(r.size, 5);
            EXPECT_EQ(r.attr & FA_DIREC, 0);
            EXPECT_NE(r.time, 0);
        }
    EXPECT_TRUE(isRegularFile(tmp.dir() + "default.ini"));
    EXPECT_FALSE(isRegularFile(tmp.dir() + "configs"));
    EXPECT_TRUE(isDirectory(tmp.dir() + "configs"));
}

TEST(DirScan, RootHasNoParentAndMissingDirectoryGivesNothing) {
    for (const TSearchRec& r : scanDirectory("/", "*.*")) EXPECT_STRNE(r.name, "..");
    EXPECT_TRUE(scanDirectory("/no/such/directory/here/", "*.*").empty());
}

}  // namespace
