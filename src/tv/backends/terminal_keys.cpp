/*
 * Maps the key codes ncurses reports to key events: function keys by arithmetic on their number, a
 * few fixed keys by a switch, and editing keys through a table of terminfo names. The table serves
 * twice, for codes curses defines itself, which are first given a table name, and for keys known
 * only by a name ending in a modifier digit. The last function works on finished events instead,
 * turning the keys that leave the program into a quit command.
 */
#include "tv/backends/terminal_keys.h"

#include <ncurses.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "tv/backends/key_translate.h"
#include "tv/backends/terminal_sequence.h"

namespace tv {

namespace {

// The terminfo names of the editing keys' modified forms, without the modifier digit.
struct NamedEditKey {
    const char* terminfoName;
    EditKey key;
};

constexpr NamedEditKey kEditKeys[] = {
    {"kLFT", EditKey::left}, {"kRIT", EditKey::right}, {"kUP", EditKey::up},
    {"kDN", EditKey::down},  {"kHOM", EditKey::home},  {"kEND", EditKey::end},
    {"kPRV", EditKey::pgUp}, {"kNXT", EditKey::pgDn},  {"kIC", EditKey::ins},
    {"kDC", EditKey::del},
};

// Gives the code its name from kEditKeys and looks that up, so a name set here must match a table
// entry exactly or the key is lost. The shifted codes add Shift to the state passed in, which may
// already hold Alt.
bool plainEditKey(int code, ushort shiftState, TEvent& event) {
    const char* name = nullptr;
    switch (code) {
        case KEY_LEFT:
            name = "kLFT";
            break;
        case KEY_RIGHT:
            name = "kRIT";
            break;
        case KEY_UP:
            name = "kUP";
            break;
        case KEY_DOWN:
            name = "kDN";
            break;
        case KEY_HOME:
            name = "kHOM";
            break;
        case KEY_END:
            name = "kEND";
            break;
        case KEY_PPAGE:
            name = "kPRV";
            break;
        case KEY_NPAGE:
            name = "kNXT";
            break;
        case KEY_IC:
            name = "kIC";
            break;
        case KEY_DC:
            name = "kDC";
            break;
        case KEY_SLEFT:
            name = "kLFT", shiftState |= kbLeftShift;
            break;
        case KEY_SRIGHT:
            name = "kRIT", shiftState |= kbLeftShift;
            break;
        // Curses has no codes for shifted Up and Down; its scroll-backward and scroll-forward keys
        // take their place.
        case KEY_SR:
            name = "kUP", shiftState |= kbLeftShift;
            break;
        case KEY_SF:
            name = "kDN", shiftState |= kbLeftShift;
            break;
        case KEY_SHOME:
            name = "kHOM", shiftState |= kbLeftShift;
            break;
        case KEY_SEND:
            name = "kEND", shiftState |= kbLeftShift;
            break;
        case KEY_SPREVIOUS:
            name = "kPRV", shiftState |= kbLeftShift;
            break;
        case KEY_SNEXT:
            name = "kNXT", shiftState |= kbLeftShift;
            break;
        case KEY_SIC:
            name = "kIC", shiftState |= kbLeftShift;
            break;
        case KEY_SDC:
            name = "kDC", shiftState |= kbLeftShift;
            break;
        default:
            return false;
    }
    for (const NamedEditKey& k : kEditKeys) {
        if (std::strcmp(k.terminfoName, name) == 0) {
            event = editKeyEvent(k.key, shiftState);
            return true;
        }
    }
    return false;
}

}  // namespace

bool keyEventFromCurses(int code, const char* name, bool alt, TEvent& event) {
    const ushort altState = alt ? kbAltShift : 0;
    // F1..F12, and F13..F60 as terminfo numbers the modified ones: +12 Shift, +24 Ctrl,
    // +36 Ctrl+Shift, +48 Alt.
    if (code >= KEY_F(1) && code <= KEY_F(60)) {
        int n = code - KEY_F(0);
        static const ushort groupState[5] = {0, kbLeftShift, kbCtrlShift, kbCtrlShift | kbLeftShift,
                                             kbAltShift};
        // Each group of twelve shares one modifier state. F27 gives 26 / 12 = 2, Ctrl, and 26 % 12
        // + 1 = 3, so it becomes Ctrl+F3; subtracting 1 first keeps F12 in the plain group. An ESC
        // prefix adds Alt to the group's state.
        ushort s = static_cast<ushort>(groupState[(n - 1) / 12] | altState);
        int key = (n - 1) % 12 + 1;
        event = keyEvent(functionKeyCode(key, s), s);
        return true;
    }
    switch (code) {
        case KEY_BACKSPACE:
            event = alt ? keyEvent(kbAltBack, kbAltShift) : keyEvent(kbBack);
            return true;
        case KEY_ENTER:
            event = alt ? keyEvent(kbAltEnter, kbAltShift) : keyEvent(kbEnter);
            return true;
        case KEY_BTAB:
            event = keyEvent(kbShiftTab, kbLeftShift);
            return true;
        default:
            break;
    }
    if (plainEditKey(code, altState, event)) return true;
    // Modified keys that terminfo names, such as "kLFT5" (Ctrl+Left) or "kDC3" (Alt+Del).
    if (name != nullptr) {
        size_t len = std::strlen(name);
        // The last character is the modifier digit and the rest must equal a table name: "kLFT5"
        // splits into "kLFT" and 5. A name without a digit from 2 to 8 falls through to false.
        if (len >= 3 && name[len - 1] >= '2' && name[len - 1] <= '8') {
            std::string_view base(name, len - 1);
            for (const NamedEditKey& k : kEditKeys) {
                if (base == k.terminfoName) {
                    ushort s =
                        static_cast<ushort>(shiftStateOfModifier(name[len - 1] - '0') | altState);
                    event = editKeyEvent(k.key, s);
                    return true;
                }
            }
        }
    }
    return false;
}

// Only the key code is compared, not the shift state. Other events return false unchanged; a match
// is cleared before the command is filled in, so nothing of the keystroke stays behind.
bool quitWhileTooSmall(TEvent& event) {
    if (event.what != evKeyDown) return false;
    const ushort code = event.keyDown.keyCode;
    if (code != kbAltX && code != kbEsc && code != kbCtrlC) return false;
    event = TEvent{};
    event.what = evCommand;
    event.message.command = cmQuit;
    event.message.infoPtr = nullptr;
    return true;
}

}  // namespace tv
