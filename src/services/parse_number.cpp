#include "services/parse_number.h"

#include <cstdlib>

uint64_t parseLargeNumber(char* text) {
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
    // strtoull rather than the formatted input: it is defined for values that do not fit (it
    // saturates at its largest value).
    return std::strtoull(text, nullptr, hexadecimal ? 16 : 10);
}

uint32_t parseNumber(char* text) {
    const uint64_t value = parseLargeNumber(text);
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}
