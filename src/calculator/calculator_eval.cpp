#include "calculator/calculator_eval.h"

#include <cctype>
#include <string>
#include <vector>

#include "services/parse_number.h"

namespace {

enum class Op { kNone, kAdd, kSubtract, kMultiply, kDivide };

bool isNumberChar(char c) {
    const int u = std::toupper(static_cast<unsigned char>(c));
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || u == 'X' || u == 'H';
}

uint32_t combine(uint32_t accumulator, Op op, uint32_t v) {
    switch (op) {
        case Op::kNone:
            return v;
        case Op::kAdd:
            return accumulator + v;
        case Op::kSubtract:
            return accumulator - v;
        case Op::kMultiply:
            return accumulator * v;
        case Op::kDivide:
            return v != 0 ? accumulator / v : accumulator;
    }
    return accumulator;
}

// One level of the expression: the whole text, or the text of a group.
struct Level {
    std::string_view text;
    size_t i = 0;
    uint32_t accumulator = 0;
    Op op = Op::kNone;
};

enum class Stop { kEnd, kGroup, kUnclosed };

// Runs a level from where it stands to its end or to its next group, which it then stands after.
// A "(" without a closing parenthesis after it makes the level's value 0 (a group inside a group
// spoils only that group).
Stop run(Level& level, std::string_view& group) {
    const std::string_view text = level.text;
    while (level.i < text.size()) {
        const char c = text[level.i];
        if (isNumberChar(c)) {
            size_t end = level.i;
            while (end < text.size() && isNumberChar(text[end])) ++end;
            std::string number(text.substr(level.i, end - level.i));
            level.accumulator = combine(level.accumulator, level.op, parseNumber(number.data()));
            level.i = end;
            continue;
        }
        switch (c) {
            case '+':
                level.op = Op::kAdd;
                break;
            case '-':
                level.op = Op::kSubtract;
                break;
            case '*':
                level.op = Op::kMultiply;
                break;
            case '/':
                level.op = Op::kDivide;
                break;
            case '(': {
                // The group closes at the last ")" of the rest, searched down to the rest's
                // second character.
                const std::string_view rest = text.substr(level.i + 1);
                const size_t close = rest.rfind(')');
                if (close == std::string_view::npos || close < 1) return Stop::kUnclosed;
                group = rest.substr(0, close);
                level.i += 1 + close + 1;
                return Stop::kGroup;
            }
            default:
                break;  // blanks, ")" outside a group and any other character
        }
        ++level.i;
    }
    return Stop::kEnd;
}

}  // namespace

uint32_t evaluateExpression(std::string_view text) {
    // The open groups are kept here rather than on the call stack, so that nesting as deep as
    // the text allows cannot overflow it.
    std::vector<Level> levels{Level{text}};
    for (;;) {
        std::string_view group;
        const Stop stop = run(levels.back(), group);
        if (stop == Stop::kGroup) {
            levels.push_back(Level{group});
            continue;
        }
        const uint32_t value = stop == Stop::kEnd ? levels.back().accumulator : 0;
        levels.pop_back();
        if (levels.empty()) return value;
        Level& outer = levels.back();
        outer.accumulator = combine(outer.accumulator, outer.op, value);
    }
}
