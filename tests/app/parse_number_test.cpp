#include "services/parse_number.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NumberCase {
    const char* text;
    uint32_t value;
    const char* textAfter;
};

TEST(ParseNumberTest, MarkersDecimalAndLeftovers) {
    const NumberCase cases[] = {
        {"1f4h", 500, "1f4 "},
        {"0x1f4", 500, "001f4"},
        {"x1f4", 500, "01f4"},
        {"500", 500, "500"},
        {"1F4H", 1, "1F4H"},  // upper-case markers are not markers
        {"1f4", 1, "1f4"},
        {"10h", 16, "10 "},
        {"10", 10, "10"},
        {" 10", 10, " 10"},
        {"h", 0, " "},
        {"", 0, ""},
        {"abc", 0, "abc"},
        {"ffffffffh", 0xFFFFFFFFu, "ffffffff "},
        {"123456789012", 0xFFFFFFFFu, "123456789012"},  // too large: saturates, defined
    };
    for (const NumberCase& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(parseNumber(text.data()), c.value) << c.text;
        EXPECT_EQ(text, c.textAfter) << c.text;
    }
}

TEST(ParseNumberTest, LargeNumbersKeepTheirBitsAbove32) {
    struct LargeCase {
        const char* text;
        uint64_t value;
    };
    const LargeCase cases[] = {
        {"1f4h", 500},
        {"4294967296", 0x100000000ull},
        {"12a05f200h", 5000000000ull},
        {"0xffffffffffff", 0xFFFFFFFFFFFFull},
        {"1F4H", 1},
        {"", 0},
        {"99999999999999999999999", ~0ull},  // beyond 64 bits: saturates
    };
    for (const LargeCase& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(parseLargeNumber(text.data()), c.value) << c.text;
    }
    std::string text = "12a05f200h";
    EXPECT_EQ(parseNumber(text.data()), 0xFFFFFFFFu);  // the 32-bit reading saturates
}

// A number that chooses where the drive is written is taken only when all of the text is read.
TEST(ParseNumberTest, WholeNumbersOnlyWhenNothingIsLeftOver) {
    struct WholeCase {
        const char* text;
        bool whole;
        uint64_t value;
    };
    const WholeCase cases[] = {
        {"1000", true, 1000},
        {" 1000 ", true, 1000},
        {"a0000h", true, 0xA0000},
        {"0xA0000", true, 0xA0000},
        {"4294967296", true, 0x100000000ull},
        {"A0000H", false, 0},  // read as 0 by parseNumber
        {"12,5", false, 0},
        {"1000h5", false, 0},
        {"", false, 0},
        {"  ", false, 0},
        {"-5", false, 0},
        {"99999999999999999999999", false, 0},
        {"ffffffffffffh", true, 0xFFFFFFFFFFFFull},
        {"1F4000H", false, 0},  // read as 1 by parseNumber
        {"1f4", false, 0},      // hexadecimal digits without a marker
        {"h", false, 0},
        {"+5", false, 0},
        {"12 34", false, 0},
    };
    for (const WholeCase& c : cases) {
        std::string text = c.text;
        uint64_t value = 12345;
        EXPECT_EQ(parseWholeNumber(text.c_str(), &value), c.whole) << c.text;
        EXPECT_EQ(value, c.whole ? c.value : 12345u) << c.text;
        EXPECT_EQ(text, c.text);  // the text is left as it was
    }
}

}  // namespace
