#include "services/parse_number.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// Removes the markers; true when they made the text hexadecimal.
bool takeMarkers(char* text) {
    bool hexadecimal = false;
    for (char* c = text; *c; ++c) {
        if (*c == 'h') {
            *c = ' ';
            hexadecimal = true;
        } else if (*c == 'x') {
            *c = '0';
            hexadecimal = true;
        }
    }
    return hexadecimal;
}

}  // namespace

uint64_t parseLargeNumber(char* text) {
    const bool hexadecimal = takeMarkers(text);
    // strtoull rather than the formatted input: it is defined for values that do not fit (it
    // saturates at its largest value).
    return std::strtoull(text, nullptr, hexadecimal ? 16 : 10);
}

uint32_t parseNumber(char* text) {
    const uint64_t value = parseLargeNumber(text);
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

bool parseWholeNumber(char* text, uint64_t& value) {
    const int base = takeMarkers(text) ? 16 : 10;
    const char* start = text;
    while (*start == ' ') ++start;
    if (!std::isxdigit(static_cast<unsigned char>(*start))) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(start, &end, base);
    if (end == start || errno == ERANGE) return false;
    while (*end == ' ') ++end;
    if (*end != '\0') return false;
    value = parsed;
    return true;
}
