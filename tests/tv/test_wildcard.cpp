/*
 * Checks matchWildcard against a table of patterns and names, and isWild on single strings.
 * Pattern and name are both converted to CP866 before matching, so the Cyrillic rows test case
 * folding on CP866 bytes. Each row becomes a test of its own, named after its pattern and name.
 */
#include <gtest/gtest.h>

#include "support/case_name.h"
#include "text/cp866.h"
#include "tv/wildcard.h"

namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class WildcardMatch : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardMatch, AsDosFileNames) {
    const WildcardCase& c = GetParam();
    EXPECT_EQ(matchWildcard(toCp866(c.pattern), toCp866(c.name)), c.matches)
        << c.pattern << " against " << c.name;
}

// A few rows differ from shell matching: "*.*" accepts README although it has no dot, and "*."
// accepts Makefile but not main.cpp. A "?" needs exactly one character, so "log?.txt" refuses both
// log.txt and log12.txt.
INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardMatch,
    ::testing::Values(
        WildcardCase{"*.ini", "default.ini", true}, WildcardCase{"*.ini", "DEFAULT.INI", true},
        WildcardCase{"*.ini", "default.ini.bak", false}, WildcardCase{"*.ini", "ini", false},
        WildcardCase{"*.*", "README", true}, WildcardCase{"*.*", "a.b.c", true},
        WildcardCase{"*", "anything.at.all", true}, WildcardCase{"*.", "Makefile", true},
        WildcardCase{"*.", "main.cpp", false}, WildcardCase{"log?.txt", "log1.txt", true},
        WildcardCase{"log?.txt", "log.txt", false}, WildcardCase{"log?.txt", "log12.txt", false},
        WildcardCase{"a*b*c", "aXbYbZc", true}, WildcardCase{"a*b*c", "aXbYbZ", false},
        WildcardCase{"*.ЛОГ", "отчёт.лог", true}, WildcardCase{"ОТЧЁТ.*", "отчёт", true},
        WildcardCase{"", "", true}, WildcardCase{"", "x", false}),
    [](const ::testing::TestParamInfo<WildcardCase>& info) {
        return caseName(info.param.pattern) + "_vs_" + caseName(info.param.name);
    });

TEST(Wildcard, IsWildFindsStarAndQuestionMark) {
    EXPECT_TRUE(isWild("*.ini"));
    EXPECT_TRUE(isWild("dir/file?.log"));
    EXPECT_FALSE(isWild("/home/user/default.ini"));
    EXPECT_FALSE(isWild(""));
}

}  // namespace
