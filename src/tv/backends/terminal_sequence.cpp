#include "tv/backends/terminal_sequence.h"

#include <vector>

#include "tv/backends/key_translate.h"

namespace tv {

namespace {

constexpr char32_t kEsc = 0x1B;
// Longer than any key or mouse report; a "sequence" that goes on is noise, taken and dropped.
constexpr size_t kLongestSequence = 32;

struct EditKeyCodes {
    ushort plain, shift, ctrl, alt;
};

constexpr EditKeyCodes kEditKeyCodes[] = {
    {kbLeft, kbLeft, kbCtrlLeft, kbAltLeft},  {kbRight, kbRight, kbCtrlRight, kbAltRight},
    {kbUp, kbUp, kbCtrlUp, kbAltUp},          {kbDown, kbDown, kbCtrlDown, kbAltDown},
    {kbHome, kbHome, kbCtrlHome, kbAltHome},  {kbEnd, kbEnd, kbCtrlEnd, kbAltEnd},
    {kbPgUp, kbPgUp, kbCtrlPgUp, kbAltPgUp},  {kbPgDn, kbPgDn, kbCtrlPgDn, kbAltPgDn},
    {kbIns, kbShiftIns, kbCtrlIns, kbAltIns}, {kbDel, kbShiftDel, kbCtrlDel, kbAltDel},
};

// What a numbered key (CSI n ~) is: an editing key, or function key `f` with a Shift of its own
// (the Linux console and rxvt send Shift+F3..F10 as F13..F20, numbers 25..34).
struct NumberedKey {
    int number;
    bool isEdit;
    EditKey edit;
    int f;
    bool shifted;
};

constexpr NumberedKey kNumberedKeys[] = {
    {1, true, EditKey::home, 0, false},    {2, true, EditKey::ins, 0, false},
    {3, true, EditKey::del, 0, false},     {4, true, EditKey::end, 0, false},
    {5, true, EditKey::pgUp, 0, false},    {6, true, EditKey::pgDn, 0, false},
    {7, true, EditKey::home, 0, false},    {8, true, EditKey::end, 0, false},
    {11, false, EditKey::home, 1, false},  {12, false, EditKey::home, 2, false},
    {13, false, EditKey::home, 3, false},  {14, false, EditKey::home, 4, false},
    {15, false, EditKey::home, 5, false},  {17, false, EditKey::home, 6, false},
    {18, false, EditKey::home, 7, false},  {19, false, EditKey::home, 8, false},
    {20, false, EditKey::home, 9, false},  {21, false, EditKey::home, 10, false},
    {23, false, EditKey::home, 11, false}, {24, false, EditKey::home, 12, false},
    {25, false, EditKey::home, 3, true},   {26, false, EditKey::home, 4, true},
    {28, false, EditKey::home, 5, true},   {29, false, EditKey::home, 6, true},
    {31, false, EditKey::home, 7, true},   {32, false, EditKey::home, 8, true},
    {33, false, EditKey::home, 9, true},   {34, false, EditKey::home, 10, true},
};

DecodedSequence ignoredSequence(size_t length) {
    DecodedSequence d;
    d.kind = DecodedSequence::ignored;
    d.length = length;
    return d;
}

DecodedSequence keySequence(size_t length, const TEvent& event) {
    DecodedSequence d;
    d.kind = DecodedSequence::key;
    d.length = length;
    d.event = event;
    return d;
}

DecodedSequence functionKey(size_t length, int n, ushort shiftState) {
    const ushort code = functionKeyCode(n, shiftState);
    if (code == kbNoKey) return ignoredSequence(length);
    return keySequence(length, keyEvent(code, shiftState));
}

// The key of a final letter shared by CSI and SS3: arrows, Home/End, F1..F4.
bool letterKey(char32_t final, ushort shiftState, TEvent& event) {
    switch (final) {
        case 'A':
            event = editKeyEvent(EditKey::up, shiftState);
            return true;
        case 'B':
            event = editKeyEvent(EditKey::down, shiftState);
            return true;
        case 'C':
            event = editKeyEvent(EditKey::right, shiftState);
            return true;
        case 'D':
            event = editKeyEvent(EditKey::left, shiftState);
            return true;
        case 'H':
            event = editKeyEvent(EditKey::home, shiftState);
            return true;
        case 'F':
            event = editKeyEvent(EditKey::end, shiftState);
            return true;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            event = keyEvent(functionKeyCode(static_cast<int>(final - 'P') + 1, shiftState),
                             shiftState);
            return true;
        default:
            return false;
    }
}

// The numeric keypad in application mode (SS3 p..y and the operators).
bool keypadKey(char32_t final, TEvent& event) {
    switch (final) {
        case 'M':
            event = keyEvent(kbEnter);
            return true;
        case 'k':
            event = keyEvent(kbGrayPlus);
            return true;
        case 'm':
            event = keyEvent(kbGrayMinus);
            return true;
        case 'j':
            return keyEventFromChar(U'*', false, event);
        case 'l':
            return keyEventFromChar(U',', false, event);
        case 'n':
            return keyEventFromChar(U'.', false, event);
        case 'o':
            return keyEventFromChar(U'/', false, event);
        case 'X':
            return keyEventFromChar(U'=', false, event);
        default:
            if (final >= 'p' && final <= 'y')
                return keyEventFromChar(U'0' + (final - 'p'), false, event);
            return false;
    }
}

// The parameters of a sequence: numbers between semicolons (an empty one is 0). False when the
// parameter bytes hold anything else (private forms such as CSI ? or CSI >, sub-parameters).
bool numbersOf(std::u32string_view params, std::vector<int>& numbers) {
    numbers.assign(1, 0);
    for (char32_t c : params) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            int& n = numbers.back();
            if (n < 100000) n = n * 10 + static_cast<int>(c - '0');
        } else {
            return false;
        }
    }
    return true;
}

ushort modifierOf(const std::vector<int>& numbers, size_t index) {
    return index < numbers.size() ? shiftStateOfModifier(numbers[index]) : 0;
}

// ESC [ ... : the bytes up to the final one (ECMA-48: parameters 30h..3Fh, intermediates
// 20h..2Fh, final 40h..7Eh). Returns the index of the final byte, or 0 while it has not come.
// A character that cannot be in a sequence ends it there: `broken` is set.
size_t findFinal(std::u32string_view input, size_t from, bool& broken) {
    broken = false;
    for (size_t i = from; i < input.size(); ++i) {
        const char32_t c = input[i];
        if (c >= 0x40 && c <= 0x7E) return i;
        if (c < 0x20 || c > 0x3F) {
            broken = true;
            return i;
        }
    }
    return 0;
}

DecodedSequence mouseSequence(size_t length, const MouseReport& report) {
    DecodedSequence d;
    d.kind = DecodedSequence::mouse;
    d.length = length;
    d.report = report;
    return d;
}

MouseReport reportOfButtonByte(int b, int x, int y) {
    MouseReport m;
    m.button = b & 0x43;  // the button number and the wheel bit
    m.motion = (b & 0x20) != 0;
    if (b & 0x04) m.shiftState |= kbLeftShift;
    if (b & 0x08) m.shiftState |= kbAltShift;
    if (b & 0x10) m.shiftState |= kbCtrlShift;
    m.x = x;
    m.y = y;
    return m;
}

DecodedSequence decodeCsi(std::u32string_view input, bool complete, ushort extraShift) {
    // input: ESC [ ...
    if (input.size() < 3) return complete ? ignoredSequence(input.size()) : DecodedSequence{};
    const char32_t first = input[2];
    if (first == '[') {
        // The Linux console's F1..F5: ESC [ [ A..E.
        if (input.size() < 4) return complete ? ignoredSequence(input.size()) : DecodedSequence{};
        const char32_t f = input[3];
        if (f >= 'A' && f <= 'E') return functionKey(4, static_cast<int>(f - 'A') + 1, extraShift);
        return ignoredSequence(f >= 0x20 && f <= 0x7E ? 4 : 3);
    }
    if (first == 'M') {
        // X10 mouse: ESC [ M, then button, column and row, each + 32 (cells from 1).
        if (input.size() < 6) return complete ? ignoredSequence(input.size()) : DecodedSequence{};
        const int b = static_cast<int>(input[3]) - 32, x = static_cast<int>(input[4]) - 33,
                  y = static_cast<int>(input[5]) - 33;
        if (b < 0 || x < 0 || y < 0) return ignoredSequence(6);
        return mouseSequence(6, reportOfButtonByte(b, x, y));
    }
    bool broken = false;
    const size_t final = findFinal(input, 2, broken);
    if (broken) return ignoredSequence(final);
    if (final == 0) {
        if (complete || input.size() >= kLongestSequence) return ignoredSequence(input.size());
        return DecodedSequence{};
    }
    const size_t length = final + 1;
    const char32_t f = input[final];
    std::u32string_view params = input.substr(2, final - 2);
    if (first == '<') {
        // SGR mouse: ESC [ < button ; column ; row M (press, motion) or m (release).
        std::vector<int> n;
        if ((f != 'M' && f != 'm') || !numbersOf(params.substr(1), n) || n.size() != 3 ||
            n[1] < 1 || n[2] < 1)
            return ignoredSequence(length);
        MouseReport m = reportOfButtonByte(n[0], n[1] - 1, n[2] - 1);
        m.release = f == 'm';
        return mouseSequence(length, m);
    }
    std::vector<int> n;
    if (!numbersOf(params, n)) return ignoredSequence(length);
    if (f == '~') {
        for (const NumberedKey& k : kNumberedKeys) {
            if (k.number != n[0]) continue;
            ushort s = static_cast<ushort>(modifierOf(n, 1) | extraShift);
            if (k.isEdit) return keySequence(length, editKeyEvent(k.edit, s));
            if (k.shifted) s |= kbLeftShift;
            return functionKey(length, k.f, s);
        }
        return ignoredSequence(length);  // bracketed paste marks, F13+ of other terminals...
    }
    if (f == 'Z') return keySequence(length, keyEvent(kbShiftTab, kbLeftShift));
    // CSI 1;5A, CSI 1;2P; a bare CSI A.
    TEvent e;
    if (n.size() <= 2 && letterKey(f, static_cast<ushort>(modifierOf(n, 1) | extraShift), e))
        return keySequence(length, e);
    return ignoredSequence(length);
}

DecodedSequence decodeSs3(std::u32string_view input, bool complete, ushort extraShift) {
    // input: ESC O ...
    if (input.size() < 3) {
        if (!complete) return DecodedSequence{};
        // Nothing followed: Alt with a capital O.
        TEvent e;
        if (keyEventFromChar(U'O', true, e)) return keySequence(2, e);
        return ignoredSequence(2);
    }
    bool broken = false;
    const size_t final = findFinal(input, 2, broken);
    if (broken) return ignoredSequence(final);
    if (final == 0) {
        if (complete || input.size() >= kLongestSequence) return ignoredSequence(input.size());
        return DecodedSequence{};
    }
    const size_t length = final + 1;
    std::vector<int> n;
    if (!numbersOf(input.substr(2, final - 2), n)) return ignoredSequence(length);
    // The modifier is the last number (ESC O 5 P, ESC O 1 ; 5 P).
    const ushort s =
        static_cast<ushort>((final > 2 ? modifierOf(n, n.size() - 1) : 0) | extraShift);
    TEvent e;
    if (letterKey(input[final], s, e) || (final == 2 && keypadKey(input[final], e)))
        return keySequence(length, e);
    return ignoredSequence(length);
}

}  // namespace

TEvent editKeyEvent(EditKey key, ushort shiftState) {
    const EditKeyCodes& k = kEditKeyCodes[static_cast<int>(key)];
    ushort code = k.plain;
    if (shiftState & kbCtrlShift)
        code = k.ctrl;
    else if (shiftState & kbAltShift)
        code = k.alt;
    else if (shiftState & kbShift)
        code = k.shift;
    return keyEvent(code, shiftState);
}

ushort shiftStateOfModifier(int modifier) {
    if (modifier < 2 || modifier > 16) return 0;
    const int bits = modifier - 1;
    ushort s = 0;
    if (bits & 1) s |= kbLeftShift;
    if (bits & 2) s |= kbAltShift;
    if (bits & 4) s |= kbCtrlShift;
    if (bits & 8) s |= kbAltShift;  // Meta
    return s;
}

DecodedSequence decodeTerminalSequence(std::u32string_view input, bool complete,
                                       ushort extraShift) {
    if (input.empty() || input[0] != kEsc) return ignoredSequence(input.empty() ? 0 : 1);
    if (input.size() < 2) {
        if (!complete) return DecodedSequence{};
        return keySequence(
            1, (extraShift & kbAltShift) ? keyEvent(kbAltEsc, kbAltShift) : keyEvent(kbEsc));
    }
    const char32_t c = input[1];
    if (c == '[') return decodeCsi(input, complete, extraShift);
    if (c == 'O') return decodeSs3(input, complete, extraShift);
    if (c == kEsc) {
        // ESC before a sequence is Alt with its key (rxvt, PuTTY); ESC ESC alone is Alt+Esc.
        DecodedSequence inner = decodeTerminalSequence(
            input.substr(1), complete, static_cast<ushort>(extraShift | kbAltShift));
        if (inner.kind != DecodedSequence::incomplete) ++inner.length;
        return inner;
    }
    // ESC and a character: Alt with it.
    TEvent e;
    if (keyEventFromChar(c, true, e)) return keySequence(2, e);
    return ignoredSequence(2);
}

bool MouseReportTracker::toEvent(const MouseReport& report, TEvent& event) {
    if (report.button & 0x40) return false;  // the wheel
    event = TEvent{};
    event.mouse.where = TPoint{report.x, report.y};
    event.mouse.controlKeyState = report.shiftState;
    static const uchar kButtons[3] = {mbLeftButton, mbMiddleButton, mbRightButton};
    const int number = report.button & 3;
    if (report.motion) {
        event.what = evMouseMove;
        event.mouse.buttons = buttons_;
        return true;
    }
    if (number == 3 || report.release) {
        // X10 says only that the buttons are up; SGR names the one released.
        const uchar released = number == 3 ? buttons_ : kButtons[number];
        buttons_ = static_cast<uchar>(buttons_ & ~released);
        event.what = evMouseUp;
        event.mouse.buttons = released;
        return true;
    }
    buttons_ |= kButtons[number];
    event.what = evMouseDown;
    event.mouse.buttons = kButtons[number];
    return true;
}

}  // namespace tv
