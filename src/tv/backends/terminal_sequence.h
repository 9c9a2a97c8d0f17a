// The escape sequences terminals send for keys and mouse reports, as the framework's events: the
// text library takes the sequences apart (text/terminal_keys.h); here its keys become the PC's
// key codes and its mouse reports the framework's mouse events.
#pragma once

#include <string_view>

#include "text/terminal_keys.h"
#include "tv/event.h"

namespace tv {

// The movement and editing keys that take modifiers.
using EditKey = text::EditKey;

// The key event of an editing key with a shift state, as the PC reports it: Ctrl and Alt have
// key codes of their own, Shift only its bit (Shift+Ins and Shift+Del have codes too).
TEvent editKeyEvent(EditKey key, ushort shiftState);
// The shift state of xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta as Alt).
ushort shiftStateOfModifier(int modifier);

// A mouse report as the terminal sends it (X10 or SGR form), in 0-based cells.
struct MouseReport {
    int button = 0;  // 0 left, 1 middle, 2 right, 3 "released" (X10); +64 the wheel
    bool motion = false;
    bool release = false;  // SGR's final 'm'
    int x = 0, y = 0;
    ushort shiftState = 0;
};

struct DecodedSequence {
    enum Kind {
        incomplete,  // more characters are needed to tell
        key,         // `event` is the key
        mouse,       // `report` is the mouse report
        ignored,     // a sequence without a key of the PC (or broken): taken whole, typed never
    };
    Kind kind = incomplete;
    size_t length = 0;  // characters of the input it takes
    TEvent event{};
    MouseReport report{};
};

// Decodes the sequence at the start of `input`, which starts with ESC. With `complete`, no more
// characters will come (the terminal's pause is over): a lone ESC is the Esc key and a sequence
// cut short is ignored. `extraShift` is added to the key (Alt, for an ESC before the sequence).
DecodedSequence decodeTerminalSequence(std::u32string_view input, bool complete,
                                       ushort extraShift = 0);

// Turns mouse reports into the framework's mouse events, keeping which buttons are down (X10
// reports a release without saying of which button).
class MouseReportTracker {
  public:
    // False for reports without an event (the wheel).
    bool toEvent(const MouseReport& report, TEvent& event);

  private:
    uchar buttons_ = 0;
};

}  // namespace tv
