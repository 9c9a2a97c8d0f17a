// The escape sequences terminals send for keys and mouse reports, taken apart by the program
// itself: the terminfo entries of screen, tmux and the Linux console do not name the modified
// keys (xterm's CSI 1;5P, CSI 15;2~, SS3 5P) or the SGR mouse reports, and whatever a terminal
// sends that nobody knows must never reach the program as typed characters. Both screens read
// their keys through it: the text UI turns the keys into its key events, the graphics screen
// into the codes its key loop waits for.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// The modifier keys held with a key or a mouse report.
inline constexpr unsigned kModShift = 1, kModAlt = 2, kModCtrl = 4;

// The modifiers of xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta as Alt).
unsigned modifiersOfParameter(int parameter);

// The movement and editing keys that take modifiers.
enum class EditKey { left, right, up, down, home, end, pgUp, pgDn, ins, del };

struct TerminalKey {
    enum Kind {
        edit,       // `editKey`
        function,   // F`functionNumber` (1..12)
        character,  // `typed` (the keypad's digits and signs; ESC and a character)
        esc,
        shiftTab,
        enter,  // the keypad's Enter
        grayPlus,
        grayMinus,
    };
    Kind kind = character;
    EditKey editKey = EditKey::left;
    int functionNumber = 0;
    char32_t typed = 0;
    unsigned modifiers = 0;  // kMod… bits
};

// A mouse report as the terminal sends it (X10 or SGR form), in 0-based cells.
struct TerminalMouse {
    int button = 0;  // 0 left, 1 middle, 2 right, 3 "released" (X10); +64 the wheel
    bool motion = false;
    bool release = false;  // SGR's final 'm'
    int x = 0, y = 0;
    unsigned modifiers = 0;
};

struct TerminalSequence {
    enum Kind {
        incomplete,  // more characters are needed to tell
        key,         // `pressed` is the key
        mouse,       // `report` is the mouse report
        ignored,     // a sequence without a key (or broken): taken whole, typed never
    };
    Kind kind = incomplete;
    size_t length = 0;  // characters of the input it takes
    TerminalKey pressed{};
    TerminalMouse report{};
};

// Decodes the sequence at the start of `input`, which starts with ESC. With `complete`, no more
// characters will come (the terminal's pause is over): a lone ESC is the Esc key and a sequence
// cut short is ignored. `extraModifiers` are added to the key (Alt, for an ESC before the
// sequence).
TerminalSequence decodeTerminalSequence(std::u32string_view input, bool complete,
                                        unsigned extraModifiers = 0);

}  // namespace text
