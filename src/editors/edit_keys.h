// Key handling the editors share: the keys that move the cursor inside a line, the typed
// character, and Esc closing a window the way its close icon does.
#pragma once

#include "editors/hex_edit_cursor.h"
#include "tv/tv.h"

// Tab, Home, End, Left and Right. False for any other key.
bool handleColumnKey(HexEditColumn& cursor, ushort keyCode);

// The character a key event types (codes from 20h), or 0 for a key that types none.
uint8_t typedCharacter(const TEvent& event);

// Before a window's own handling: Esc becomes cmCancel, the command the close icon of a modal
// window sends.
void escapeToCancel(TEvent& event);
// After it: true (and the event cleared) when the event is cmCancel.
bool takeCancel(TView& window, TEvent& event);
