#include "drivecfg/password_text.h"

#include <algorithm>
#include <cstdint>

std::string_view passwordBeforeNul(std::string_view text) {
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

bool validPassword(std::string_view cp866) {
    const std::string_view text = passwordBeforeNul(cp866);
    if (text.size() > kPasswordChars) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto code = static_cast<uint8_t>(c);
        return code >= 0x20 && code != 0x7F;
    });
}
