// Key handling the editors share: the keys that move the cursor inside a line, the typed
// character, and Esc closing a window the way its close icon does.
#pragma once

#include "editors/hex_edit_cursor.h"
#include "tv/tv.h"

// Tab, Home, End, Left and Right. False for any other key.
bool handleColumnKey(HexEditColumn& cursor, ushort keyCode);

// The character a key event types (codes from 20h), or 0 for a key that types none.
uint8_t typedCharacter(const TEvent& event);

// The last step of an editor's keys: a key that types a character goes to `typeByte` (which
// takes it or not, as the cursor's mode says) and is swallowed either way. False for a key that
// types nothing.
template <typename TypeByte>
bool typeCharacterKey(const TEvent& event, TypeByte typeByte) {
    const uint8_t key = typedCharacter(event);
    if (key == 0) return false;
    typeByte(key);
    return true;
}

// An edit view's own key handling, after TView's: `handleKey` says whether it took the key; a
// taken key is cleared, `placeCursor` puts the screen cursor on the edit position and the view
// is redrawn.
template <typename HandleKey, typename PlaceCursor>
void handleEditViewKey(TView& view, TEvent& event, HandleKey handleKey, PlaceCursor placeCursor) {
    if (event.what != evKeyDown || !handleKey(event)) return;
    view.clearEvent(event);
    placeCursor();
    view.drawView();
}

// Before a window's own handling: Esc becomes cmCancel, the command the close icon of a modal
// window sends.
void escapeToCancel(TEvent& event);
// After it: true (and the event cleared) when the event is cmCancel.
bool takeCancel(TView& window, TEvent& event);
