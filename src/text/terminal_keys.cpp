#include "text/terminal_keys.h"

#include <vector>

namespace text {

namespace {

constexpr char32_t kEsc = 0x1B;
// Longer than any key or mouse report; a "sequence" that goes on is noise, taken and dropped.
constexpr size_t kLongestSequence = 32;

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

TerminalSequence ignoredSequence(size_t length) {
    TerminalSequence d;
    d.kind = TerminalSequence::ignored;
    d.length = length;
    return d;
}

TerminalSequence keySequence(size_t length, const TerminalKey& key) {
    TerminalSequence d;
    d.kind = TerminalSequence::key;
    d.length = length;
    d.pressed = key;
    return d;
}

TerminalKey simpleKey(TerminalKey::Kind kind, unsigned modifiers = 0) {
    TerminalKey k;
    k.kind = kind;
    k.modifiers = modifiers;
    return k;
}

TerminalKey editKey(EditKey edit, unsigned modifiers) {
    TerminalKey k = simpleKey(TerminalKey::edit, modifiers);
    k.editKey = edit;
    return k;
}

TerminalKey functionKey(int n, unsigned modifiers) {
    TerminalKey k = simpleKey(TerminalKey::function, modifiers);
    k.functionNumber = n;
    return k;
}

TerminalKey characterKey(char32_t c, unsigned modifiers) {
    TerminalKey k = simpleKey(TerminalKey::character, modifiers);
    k.typed = c;
    return k;
}

// The key of a final letter shared by CSI and SS3: arrows, Home/End, F1..F4.
bool letterKey(char32_t final, unsigned modifiers, TerminalKey& key) {
    switch (final) {
        case 'A':
            key = editKey(EditKey::up, modifiers);
            return true;
        case 'B':
            key = editKey(EditKey::down, modifiers);
            return true;
        case 'C':
            key = editKey(EditKey::right, modifiers);
            return true;
        case 'D':
            key = editKey(EditKey::left, modifiers);
            return true;
        case 'H':
            key = editKey(EditKey::home, modifiers);
            return true;
        case 'F':
            key = editKey(EditKey::end, modifiers);
            return true;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            key = functionKey(static_cast<int>(final - 'P') + 1, modifiers);
            return true;
        default:
            return false;
    }
}

// The numeric keypad in application mode (SS3 p..y and the operators).
bool keypadKey(char32_t final, TerminalKey& key) {
    switch (final) {
        case 'M':
            key = simpleKey(TerminalKey::enter);
            return true;
        case 'k':
            key = simpleKey(TerminalKey::grayPlus);
            return true;
        case 'm':
            key = simpleKey(TerminalKey::grayMinus);
            return true;
        case 'j':
            key = characterKey(U'*', 0);
            return true;
        case 'l':
            key = characterKey(U',', 0);
            return true;
        case 'n':
            key = characterKey(U'.', 0);
            return true;
        case 'o':
            key = characterKey(U'/', 0);
            return true;
        case 'X':
            key = characterKey(U'=', 0);
            return true;
        default:
            if (final >= 'p' && final <= 'y') {
                key = characterKey(U'0' + (final - 'p'), 0);
                return true;
            }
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

unsigned modifierOf(const std::vector<int>& numbers, size_t index) {
    return index < numbers.size() ? modifiersOfParameter(numbers[index]) : 0;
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

TerminalSequence mouseSequence(size_t length, const TerminalMouse& mouse) {
    TerminalSequence d;
    d.kind = TerminalSequence::mouse;
    d.length = length;
    d.report = mouse;
    return d;
}

TerminalMouse mouseOfButtonByte(int b, int x, int y) {
    TerminalMouse m;
    m.button = b & 0x43;  // the button number and the wheel bit
    m.motion = (b & 0x20) != 0;
    if (b & 0x04) m.modifiers |= kModShift;
    if (b & 0x08) m.modifiers |= kModAlt;
    if (b & 0x10) m.modifiers |= kModCtrl;
    m.x = x;
    m.y = y;
    return m;
}

TerminalSequence decodeCsi(std::u32string_view input, bool complete, unsigned extra) {
    // input: ESC [ ...
    if (input.size() < 3) return complete ? ignoredSequence(input.size()) : TerminalSequence{};
    const char32_t first = input[2];
    if (first == '[') {
        // The Linux console's F1..F5: ESC [ [ A..E.
        if (input.size() < 4) return complete ? ignoredSequence(input.size()) : TerminalSequence{};
        const char32_t f = input[3];
        if (f >= 'A' && f <= 'E')
            return keySequence(4, functionKey(static_cast<int>(f - 'A') + 1, extra));
        return ignoredSequence(f >= 0x20 && f <= 0x7E ? 4 : 3);
    }
    if (first == 'M') {
        // X10 mouse: ESC [ M, then button, column and row, each + 32 (cells from 1).
        if (input.size() < 6) return complete ? ignoredSequence(input.size()) : TerminalSequence{};
        const int b = static_cast<int>(input[3]) - 32, x = static_cast<int>(input[4]) - 33,
                  y = static_cast<int>(input[5]) - 33;
        if (b < 0 || x < 0 || y < 0) return ignoredSequence(6);
        return mouseSequence(6, mouseOfButtonByte(b, x, y));
    }
    bool broken = false;
    const size_t final = findFinal(input, 2, broken);
    if (broken) return ignoredSequence(final);
    if (final == 0) {
        if (complete || input.size() >= kLongestSequence) return ignoredSequence(input.size());
        return TerminalSequence{};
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
        TerminalMouse m = mouseOfButtonByte(n[0], n[1] - 1, n[2] - 1);
        m.release = f == 'm';
        return mouseSequence(length, m);
    }
    std::vector<int> n;
    if (!numbersOf(params, n)) return ignoredSequence(length);
    if (f == '~') {
        for (const NumberedKey& k : kNumberedKeys) {
            if (k.number != n[0]) continue;
            unsigned s = modifierOf(n, 1) | extra;
            if (k.isEdit) return keySequence(length, editKey(k.edit, s));
            if (k.shifted) s |= kModShift;
            return keySequence(length, functionKey(k.f, s));
        }
        return ignoredSequence(length);  // bracketed paste marks, F13+ of other terminals...
    }
    if (f == 'Z') return keySequence(length, simpleKey(TerminalKey::shiftTab, kModShift));
    // CSI 1;5A, CSI 1;2P; a bare CSI A.
    TerminalKey key;
    if (n.size() <= 2 && letterKey(f, modifierOf(n, 1) | extra, key))
        return keySequence(length, key);
    return ignoredSequence(length);
}

TerminalSequence decodeSs3(std::u32string_view input, bool complete, unsigned extra) {
    // input: ESC O ...
    if (input.size() < 3) {
        if (!complete) return TerminalSequence{};
        // Nothing followed: Alt with a capital O.
        return keySequence(2, characterKey(U'O', kModAlt));
    }
    bool broken = false;
    const size_t final = findFinal(input, 2, broken);
    if (broken) return ignoredSequence(final);
    if (final == 0) {
        if (complete || input.size() >= kLongestSequence) return ignoredSequence(input.size());
        return TerminalSequence{};
    }
    const size_t length = final + 1;
    std::vector<int> n;
    if (!numbersOf(input.substr(2, final - 2), n)) return ignoredSequence(length);
    // The modifier is the last number (ESC O 5 P, ESC O 1 ; 5 P).
    const unsigned s = (final > 2 ? modifierOf(n, n.size() - 1) : 0) | extra;
    TerminalKey key;
    if (letterKey(input[final], s, key) || (final == 2 && keypadKey(input[final], key)))
        return keySequence(length, key);
    return ignoredSequence(length);
}

}  // namespace

unsigned modifiersOfParameter(int parameter) {
    if (parameter < 2 || parameter > 16) return 0;
    const int bits = parameter - 1;
    unsigned s = 0;
    if (bits & 1) s |= kModShift;
    if (bits & 2) s |= kModAlt;
    if (bits & 4) s |= kModCtrl;
    if (bits & 8) s |= kModAlt;  // Meta
    return s;
}

TerminalSequence decodeTerminalSequence(std::u32string_view input, bool complete,
                                        unsigned extraModifiers) {
    if (input.empty() || input[0] != kEsc) return ignoredSequence(input.empty() ? 0 : 1);
    if (input.size() < 2) {
        if (!complete) return TerminalSequence{};
        return keySequence(1, simpleKey(TerminalKey::esc, extraModifiers & kModAlt));
    }
    const char32_t c = input[1];
    if (c == '[') return decodeCsi(input, complete, extraModifiers);
    if (c == 'O') return decodeSs3(input, complete, extraModifiers);
    if (c == kEsc) {
        // ESC before a sequence is Alt with its key (rxvt, PuTTY); ESC ESC alone is Alt+Esc.
        TerminalSequence inner =
            decodeTerminalSequence(input.substr(1), complete, extraModifiers | kModAlt);
        if (inner.kind != TerminalSequence::incomplete) ++inner.length;
        return inner;
    }
    // ESC and a character: Alt with it.
    return keySequence(2, characterKey(c, kModAlt));
}

}  // namespace text
