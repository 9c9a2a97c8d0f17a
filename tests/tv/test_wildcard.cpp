#include <gtest/gtest.h>

#include "tv/cp866.h"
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
        WildcardCase{"", "", true}, WildcardCase{"", "x", false}));

TEST(Wildcard, IsWildFindsStarAndQuestionMark) {
    EXPECT_TRUE(isWild("*.ini"));
    EXPECT_TRUE(isWild("dir/file?.log"));
    EXPECT_FALSE(isWild("/home/user/default.ini"));
    EXPECT_FALSE(isWild(""));
}

TEST(Wildcard, Cp866UpperFoldsLatinAndCyrillicLetters) {
    const std::string lower = toCp866("abzабпрсяё");
    const std::string upper = toCp866("ABZАБПРСЯЁ");
    ASSERT_EQ(lower.size(), upper.size());
    for (size_t i = 0; i < lower.size(); ++i)
        EXPECT_EQ(cp866Upper(static_cast<unsigned char>(lower[i])),
                  static_cast<unsigned char>(upper[i]))
            << i;
    for (unsigned c : {0x31u, 0x2Eu, 0x2Au, 0xB0u, 0xC4u, 0xFEu})
        EXPECT_EQ(cp866Upper(static_cast<unsigned char>(c)), c) << c;
}

}  // namespace
