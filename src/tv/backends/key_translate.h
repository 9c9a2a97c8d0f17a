// Turning what a keyboard types into key events with the PC's key codes. Both backends use it,
// so that the headless screen answers typed text exactly as the terminal does.
#pragma once

#include <string_view>

#include "tv/event.h"

namespace tv {

// The key event of a typed Unicode character: control characters as Ctrl keys (Tab, Enter,
// Backspace and Esc as themselves), ASCII with its US scan code, Cyrillic as its CP866 byte with
// the scan code of its key on the Russian layout. With `alt`, the Alt key code of the letter or
// digit (Alt+Cyrillic gives the Alt code of its key). A printable character CP866 has no code
// for gives kbNoCp866Char. False when the character has no key.
bool keyEventFromChar(char32_t u, bool alt, TEvent& event);

// The key event of a special key: one of the framework's codes with the shift state it needs
// (the arrows and editing keys carry kbShift/kbCtrlShift/kbAltShift in controlKeyState).
TEvent keyEvent(ushort keyCode, ushort shiftState = 0);

// Decodes UTF-8 text into the characters it holds (bad sequences are skipped).
template <class F>
void forEachCodePoint(std::string_view utf8, F f);

}  // namespace tv

template <class F>
void tv::forEachCodePoint(std::string_view utf8, F f) {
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
