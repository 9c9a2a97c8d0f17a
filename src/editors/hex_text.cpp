#include "editors/hex_text.h"

#include <algorithm>
#include <cstdlib>

uint64_t readHexNumber(const char* text) {
    constexpr uint64_t kSaturated = UINT64_C(0xFFFFFFFFFF);
    // strtoull also takes a minus sign and negates; that result is huge and saturates too.
    return std::min<uint64_t>(std::strtoull(text, nullptr, 16), kSaturated);
}
