// The one builder of the security data sector: what the drive compares, whoever built it.
#include <gtest/gtest.h>

#include <string>

#include "drivecfg/erase_password.h"
#include "drivecfg/security_sector.h"

namespace {

// The sector starts with a two-byte control word, so the 32 password bytes are 2 to 33; the end
// iterator 34 is exclusive.
std::string passwordField(const SecuritySector& s) {
    return std::string(s.begin() + 2, s.begin() + 34);
}
// Eight more blanks follow the field, in bytes 34 to 41, and the zeros start at 42.
std::string padAfterPassword(const SecuritySector& s) {
    return std::string(s.begin() + 34, s.begin() + 42);
}
bool zeroFrom(const SecuritySector& s, size_t first) {
    for (size_t i = first; i < s.size(); ++i) {
        if (s[i] != 0) return false;
    }
    return true;
}

struct PasswordCase {
    const char* name;
    std::string typed;
    std::string field;  // bytes 2..33
};

class PasswordBytes : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordBytes, FillTheFieldWithBlanksAndEndAtByte41) {
    SecuritySector s;
    // A non-zero filler, so that a byte the builder leaves unwritten shows up as EE and fails the
    // checks.
    s.fill(0xEE);
    ASSERT_TRUE(buildSecuritySector(s, GetParam().typed, PasswordKind::kUser));
    EXPECT_EQ(passwordField(s), GetParam().field);
    EXPECT_EQ(padAfterPassword(s), std::string(8, ' '));
    // Zero in the control word stands for the user password at the high level, which is what the
    // builder takes when no level is given.
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 0);
    EXPECT_TRUE(zeroFrom(s, 42));
}

// The typed text is cut at a NUL and filled up to 32 bytes: "abc" gets 29 blanks, 32 letters get
// none. The text with the NUL needs its explicit length of 11, or the string would end at "pw" and
// the case would test nothing. The Cyrillic case shows that bytes above 7F are accepted.
INSTANTIATE_TEST_SUITE_P(
    Typed, PasswordBytes,
    ::testing::Values(
        PasswordCase{"Empty", "", std::string(32, ' ')},
        PasswordCase{"Short", "abc", "abc" + std::string(29, ' ')},
        PasswordCase{"ExactlyThirtyTwo", std::string(32, 'Z'), std::string(32, 'Z')},
        // What a dialog record holds after its terminator is not part of the password.
        PasswordCase{"LeftoversAfterTheNul", std::string("pw\0old-text", 11),
                     "pw" + std::string(30, ' ')},
        PasswordCase{"Cyrillic", "\xAF\xA0\xE0\xAE\xAB\xEC",  // "пароль" in CP866
                     "\xAF\xA0\xE0\xAE\xAB\xEC" + std::string(26, ' ')}),
    [](const auto& info) { return std::string(info.param.name); });

// Byte 0 carries the identifier (1 for master) and byte 1 the level (1 for maximum), so as a
// little-endian word the first case is 0x0101. The second build reuses the sector and must clear
// both bytes again.
TEST(SecuritySector, IdentifierAndLevelGoIntoTheControlWord) {
    SecuritySector s;
    ASSERT_TRUE(buildSecuritySector(s, "x", PasswordKind::kMaster, SecurityLevel::kMaximum));
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(s[1], 1);
    ASSERT_TRUE(buildSecuritySector(s, "x", PasswordKind::kUser, SecurityLevel::kHigh));
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 0);
}

TEST(SecuritySector, TheDefaultErasePasswordGivesTheBytesItAlwaysGave) {
    // "qzvx" followed by blanks, as the 46-character built-in text put them into bytes 2..33.
    SecuritySector s;
    ASSERT_TRUE(buildSecuritySector(s, kDefaultErasePassword, PasswordKind::kUser));
    EXPECT_EQ(passwordField(s), std::string("qzvx") + std::string(28, ' '));
}

TEST(SecuritySector, RefusesTextsThatCannotBeAPassword) {
    // One character over the limit of 32, and three texts with control codes: 09, 7F and 1B.
    for (const std::string& bad : {std::string(33, 'a'), std::string("tab\there"),
                                   std::string("del\x7F"), std::string("\x1B")}) {
        SecuritySector s;
        s.fill(0xEE);
        EXPECT_FALSE(buildSecuritySector(s, bad, PasswordKind::kUser)) << bad;
        // A refusal also wipes the whole sector, so neither the caller's old bytes nor part of the
        // refused text remain in it.
        EXPECT_TRUE(zeroFrom(s, 0)) << bad;
    }
}

}  // namespace
