#include <gtest/gtest.h>

#include "calculator/calculator_eval.h"

namespace {

TEST(EvaluateExpression, LeftToRightWithoutPrecedence) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    const Case cases[] = {
        {"", 0},
        {"1f4h", 500},
        {"1F4H", 1},  // upper-case markers are not recognised: decimal up to the F
        {"0x10+1", 17},
        {"x1f4", 500},
        {"10-20", 0xFFFFFFF6u},
        {"2+3*4", 20},
        {"2+(3*4)", 14},
        {"7 3", 3},      // no operator: the second number replaces the first
        {"1+2 3", 6},    // the pending operator stays in force
        {"100/7", 14},   // unsigned integer division
        {"100/0", 100},  // division by zero leaves the value as it was
        {"100/0+5", 105},
        {"0-1*2", 0xFFFFFFFEu},
        {"65536*65536", 0},  // wraps in 32 bits
        {"(1+2)*(3+4)", 0},  // one group up to the last ")", holding an unmatched "("
        {"(5", 0},           // a group without ")" makes the whole value 0
        {"()", 0},
        {"3+(5)", 8},
        {"2*((1+2))", 6},
        {"5+((1+2)", 5},  // the unclosed inner group is 0; the outer one still counts
        {"1,000.5", 5},   // "," and "." are ignored: 1 then 000 then 5
        {"FF", 0},        // letters alone read as no number
        {" 12 ) + 3", 15},
        {"99999999999", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(evaluateExpression(c.text), c.value) << c.text;
}

TEST(EvaluateExpression, DeepNestingAndLongTextStayWithinTheText) {
    std::string text(200, '(');
    text += "7";
    text += std::string(200, ')');
    EXPECT_EQ(evaluateExpression(text), 7u);
    EXPECT_EQ(evaluateExpression(std::string(500, '(')), 0u);
}

// Far deeper than any dialog line holds: the groups must not take a call-stack frame each.
TEST(EvaluateExpression, MillionNestedGroupsNeedNoDeepStack) {
    constexpr size_t kDepth = 1000000;
    const std::string text = std::string(kDepth, '(') + "6*7" + std::string(kDepth, ')');
    EXPECT_EQ(evaluateExpression(text), 42u);
    EXPECT_EQ(evaluateExpression("2+" + text), 44u);
    // An unclosed group at the bottom is 0; the level it stands in goes on ("5+((1+2)" is 5).
    EXPECT_EQ(
        evaluateExpression("5+" + std::string(kDepth, '(') + "(1+2" + std::string(kDepth, ')')),
        5u);
}

}  // namespace
