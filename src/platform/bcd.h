// Binary-coded decimal, as the CMOS clock and INT 1Ah give the time of day: 59 is 59h.
#pragma once

#include <cstdint>

namespace platform {

inline uint8_t toBcd(int value) {
    return static_cast<uint8_t>((value / 10 % 10) << 4 | (value % 10));
}

}  // namespace platform
