#include "services/parse_number.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// Removes the markers in place; true when one made the number hexadecimal.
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

bool parseWholeNumber(const char* text, uint64_t* value) {
    std::string copy(text);
    const int base = takeMarkers(copy.data()) ? 16 : 10;
    const char* c = copy.c_str();
    while (*c == ' ') ++c;
    // strtoull would take a sign or a second "0x"; a typed LBA has neither.
    const bool digit = (*c >= '0' && *c <= '9') ||
                       (base == 16 && ((*c >= 'a' && *c <= 'f') || (*c >= 'A' && *c <= 'F')));
    if (!digit) return false;
    char* end = nullptr;
    errno = 0;
    const uint64_t number = std::strtoull(c, &end, base);
    if (errno == ERANGE) return false;
    while (*end == ' ') ++end;
    if (*end != '\0') return false;
    *value = number;
    return true;
}
