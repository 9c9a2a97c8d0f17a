// The keys of a terminal as ncurses reports them, turned into key events with the PC's codes.
#pragma once

#include "tv/event.h"

namespace tv {

// A key that ncurses gave as a key code (KEY_F(n), KEY_LEFT, ...). `name` is what keyname()
// calls it, which names the modified keys that terminfo defines without a fixed code ("kLFT5" is
// Ctrl+Left). `alt` is set when the key came after an ESC prefix. False for keys without a PC
// equivalent.
bool keyEventFromCurses(int code, const char* name, bool alt, TEvent& event);

// While the terminal is too small for the screen the program cannot be seen, so the keys a user
// tries to leave with (Alt-X, Esc, Ctrl-C) end it as Alt-X does: true when `event` is one of
// them, and it becomes cmQuit.
bool quitWhileTooSmall(TEvent& event);

}  // namespace tv
