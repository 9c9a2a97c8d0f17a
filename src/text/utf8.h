// UTF-8, the encoding of the host's terminal and of the source texts, taken apart into the
// characters it holds.
#pragma once

#include <string_view>

namespace text {

// Calls `f` with each character of `utf8` (bad sequences are skipped).
template <class F>
void forEachCodePoint(std::string_view utf8, F f);

}  // namespace text

template <class F>
void text::forEachCodePoint(std::string_view utf8, F f) {
    size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        char32_t u = b;
        size_t len = 1;
        if (b >= 0xF0)
            u = b & 0x07, len = 4;
        else if (b >= 0xE0)
            u = b & 0x0F, len = 3;
        else if (b >= 0xC0)
            u = b & 0x1F, len = 2;
        else if (b >= 0x80)
            len = 0;
        if (len == 0 || i + len > utf8.size()) {
            ++i;
            continue;
        }
        for (size_t k = 1; k < len; ++k)
            u = (u << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        f(u);
    }
}
