// The calculator's expression evaluator and the number readers behind every number typed in a
// dialog, on any text, each checked against a small reference written here from the rules of
// the calculator: numbers as C's formatted input reads them after the lower-case markers, a
// recursive evaluator from left to right without precedence, groups closed by the last ")".
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "calculator/calculator_eval.h"
#include "services/parse_number.h"

namespace {

int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

// "h" becomes a blank, "x" the digit 0; either makes the number hexadecimal.
int takeMarkers(std::string& text) {
    int base = 10;
    for (char& c : text) {
        if (c == 'h') c = ' ', base = 16;
        if (c == 'x') c = '0', base = 16;
    }
    return base;
}

// One number as "%llu" / "%llx" read it: blanks, a sign, 0x or 0X before hexadecimal digits,
// the digits up to the first that does not fit; saturated at 2^64 - 1. `end` is where it stopped
// (0 with no digit at all).
uint64_t readNumber(const std::string& text, int base, size_t* end = nullptr) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (base == 16 && i + 2 < text.size() && text[i] == '0' &&
        (text[i + 1] == 'x' || text[i + 1] == 'X') && digitValue(text[i + 2], 16) >= 0)
        i += 2;
    const size_t digits = i;
    uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && digitValue(text[i], base) >= 0; ++i) {
        const unsigned d = static_cast<unsigned>(digitValue(text[i], base));
        if (value > (UINT64_MAX - d) / static_cast<unsigned>(base)) overflow = true;
        value = value * static_cast<unsigned>(base) + d;
    }
    if (end) *end = i == digits ? 0 : i;
    if (i == digits) return 0;
    if (overflow) return UINT64_MAX;
    return negative ? 0 - value : value;
}

uint64_t referenceLarge(std::string text) {
    const int base = takeMarkers(text);
    return readNumber(text, base);
}

uint32_t referenceNumber(const std::string& text) {
    const uint64_t v = referenceLarge(text);
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// The whole text one unsigned number, blanks around it aside.
std::optional<uint64_t> referenceWhole(std::string text) {
    const int base = takeMarkers(text);
    size_t first = 0;
    while (first < text.size() && text[first] == ' ') ++first;
    size_t last = text.size();
    while (last > first && text[last - 1] == ' ') --last;
    const std::string number = text.substr(first, last - first);
    size_t i = 0;
    if (base == 16 && number.size() > 2 && number[0] == '0' &&
        (number[1] == 'x' || number[1] == 'X'))
        i = 2;
    if (i == number.size() || digitValue(number[i], base) < 0) return std::nullopt;
    for (size_t k = i; k < number.size(); ++k)
        if (digitValue(number[k], base) < 0) return std::nullopt;
    size_t end = 0;
    const uint64_t value = readNumber(number.substr(i), base, &end);
    // More digits than 64 bits hold are refused, not saturated.
    if (value == UINT64_MAX) {
        uint64_t check = 0;
        for (size_t k = i; k < number.size(); ++k) {
            const unsigned d = static_cast<unsigned>(digitValue(number[k], base));
            if (check > (UINT64_MAX - d) / static_cast<unsigned>(base)) return std::nullopt;
            check = check * static_cast<unsigned>(base) + d;
        }
    }
    return value;
}

bool numberChar(char c) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || u == 'X' || u == 'H';
}

uint32_t combine(uint32_t acc, char op, uint32_t v) {
    switch (op) {
        case '+':
            return acc + v;
        case '-':
            return acc - v;
        case '*':
            return acc * v;
        case '/':
            return v ? acc / v : acc;
        default:
            return v;
    }
}

// The evaluation as the rules read, recursively: a group without its ")" returns 0 from the
// evaluation it stands in.
uint32_t referenceEvaluate(std::string_view text) {
    uint32_t acc = 0;
    char op = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (numberChar(c)) {
            size_t end = i;
            while (end < text.size() && numberChar(text[end])) ++end;
            acc = combine(acc, op, referenceNumber(std::string(text.substr(i, end - i))));
            i = end;
        } else if (c == '+' || c == '-' || c == '*' || c == '/') {
            op = c;
            ++i;
        } else if (c == '(') {
            const std::string_view rest = text.substr(i + 1);
            size_t close = std::string_view::npos;
            for (size_t k = rest.size(); k-- > 1;) {
                if (rest[k] == ')') {
                    close = k;
                    break;
                }
            }
            if (close == std::string_view::npos) return 0;
            acc = combine(acc, op, referenceEvaluate(rest.substr(0, close)));
            i += close + 2;
        } else {
            ++i;
        }
    }
    return acc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string upToNul(text.substr(0, text.find('\0')));

    // The readers take NUL-terminated text and rewrite the markers in place.
    std::string number(upToNul);
    const uint64_t large = parseLargeNumber(number.data());
    if (large != referenceLarge(upToNul)) std::abort();
    std::string again(upToNul);
    const uint32_t small = parseNumber(again.data());
    if (small != (large > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(large))) std::abort();
    // The markers are gone from the caller's text afterwards.
    if (number.find_first_of("hx") != std::string::npos) std::abort();

    uint64_t whole = 0;
    const bool isWhole = parseWholeNumber(upToNul.c_str(), &whole);
    const std::optional<uint64_t> expected = referenceWhole(upToNul);
    if (isWhole != expected.has_value() || (isWhole && whole != *expected)) std::abort();
    if (isWhole && whole != large) std::abort();

    // The recursive reference needs a frame per open group; deeper texts are only evaluated.
    size_t groups = 0;
    for (char c : text) groups += c == '(';
    const uint32_t value = evaluateExpression(text);
    if (groups <= 2000 && value != referenceEvaluate(text)) std::abort();
    return 0;
}
