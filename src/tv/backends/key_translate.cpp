/*
 * Builds key-down events from single characters. keyEventFromChar maps the character to its CP866
 * byte, then tries the Alt combinations, the named keys, the Ctrl codes and last the plain
 * characters. When it returns false the event is left untouched.
 */
#include "tv/backends/key_translate.h"

#include "text/cp866.h"

namespace tv {

TEvent keyEvent(ushort keyCode, ushort shiftState) {
    TEvent e{};
    e.what = evKeyDown;
    e.keyDown.keyCode = keyCode;
    e.keyDown.controlKeyState = shiftState;
    return e;
}

bool keyEventFromChar(char32_t u, bool alt, TEvent& event) {
    int c = unicodeToCp866(u);
    // A plain character outside CP866 still yields an event, kbNoCp866Char; with Alt there is
    // none.
    if (c < 0) {
        if (alt || u < 0x20) return false;
        event = keyEvent(kbNoCp866Char);
        return true;
    }
    if (alt) {
        if (c == 0x1B) {
            event = keyEvent(kbAltEsc, kbAltShift);
            return true;
        }
        if (c == 0x08 || c == 0x7F) {
            event = keyEvent(kbAltBack, kbAltShift);
            return true;
        }
        if (c == 0x0D) {
            event = keyEvent(kbAltEnter, kbAltShift);
            return true;
        }
        ushort code = getAltCode(static_cast<char>(c));
        if (code == 0) return false;
        event = keyEvent(code, kbAltShift);
        return true;
    }
    // These must come before the Ctrl test below, or Tab (09h) would arrive as a Ctrl code.
    switch (c) {
        case 0x08:
        case 0x7F:
            event = keyEvent(kbBack);
            return true;
        case 0x09:
            event = keyEvent(kbTab);
            return true;
        case 0x0A:
        case 0x0D:
            event = keyEvent(kbEnter);
            return true;
        case 0x1B:
            event = keyEvent(kbEsc);
            return true;
        default:
            break;
    }
    if (c < 0x20) {
        event = keyEvent(static_cast<ushort>(c), kbCtrlShift);
        return true;
    }
    uchar scan = scanCodeOfChar(static_cast<uchar>(c));
    // The Alt code's high byte replaces the scan code; without an Alt code it becomes 0.
    if (c >= 0x80) {
        // The scan code of the key the letter is on.
        ushort alt = getAltCode(static_cast<char>(c));
        scan = static_cast<uchar>(alt >> 8);
    }
    ushort shift = 0;
    uchar upper = cp866ToUpper(static_cast<uchar>(c));
    // Shift is reported only for capitals: '1' equals its upper case too, but has no different
    // lower case.
    if (upper == c && cp866ToLower(upper) != upper) shift = kbLeftShift;
    event = keyEvent(static_cast<ushort>((scan << 8) | c), shift);
    return true;
}

}  // namespace tv
