// Turning what a keyboard types into key events with the PC's key codes. Both backends use it,
// so that the headless screen answers typed text exactly as the terminal does.
#pragma once

#include <string_view>

#include "text/utf8.h"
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
using text::forEachCodePoint;

}  // namespace tv
