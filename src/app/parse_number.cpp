#include "app/parse_number.h"

#include <cstdlib>

uint32_t parseNumber(char* text) {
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
    // strtoul rather than the formatted input: it is defined for values that do not fit.
    const unsigned long long value = std::strtoull(text, nullptr, hexadecimal ? 16 : 10);
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}
