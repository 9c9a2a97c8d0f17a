#include "app/parse_number.h"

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

}  // namespace
