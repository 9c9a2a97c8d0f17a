#include "app/calculator_eval.h"

#include <cctype>
#include <string>

#include "app/parse_number.h"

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

// A "(" without a closing parenthesis after it makes this level's value 0 (a group inside a
// group spoils only that group).
uint32_t evaluate(std::string_view text) {
    uint32_t accumulator = 0;
    Op op = Op::kNone;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isNumberChar(c)) {
            size_t end = i;
            while (end < text.size() && isNumberChar(text[end])) ++end;
            std::string number(text.substr(i, end - i));
            accumulator = combine(accumulator, op, parseNumber(number.data()));
            i = end;
            continue;
        }
        switch (c) {
            case '+':
                op = Op::kAdd;
                break;
            case '-':
                op = Op::kSubtract;
                break;
            case '*':
                op = Op::kMultiply;
                break;
            case '/':
                op = Op::kDivide;
                break;
            case '(': {
                // The group closes at the last ")" of the rest, searched down to the rest's
                // second character.
                const std::string_view rest = text.substr(i + 1);
                const size_t close = rest.rfind(')');
                if (close == std::string_view::npos || close < 1) return 0;
                accumulator = combine(accumulator, op, evaluate(rest.substr(0, close)));
                i += 1 + close + 1;
                continue;
            }
            default:
                break;  // blanks, ")" outside a group and any other character
        }
        ++i;
    }
    return accumulator;
}

}  // namespace

uint32_t evaluateExpression(std::string_view text) {
    return evaluate(text);
}
