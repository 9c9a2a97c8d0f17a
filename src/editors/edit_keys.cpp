/*
 * Translates keys for the editors into cursor moves, typed characters and a cancel command.
 * escapeToCancel runs before a window's own handling and takeCancel after it, so Esc and the close
 * icon end in the same branch.
 */
#include "editors/edit_keys.h"

bool handleColumnKey(HexEditColumn& cursor, ushort keyCode) {
    switch (keyCode) {
        case kbTab:
            cursor.toggleMode();
            return true;
        case kbHome:
            cursor.home();
            return true;
        case kbEnd:
            cursor.end();
            return true;
        case kbLeft:
            cursor.left();
            return true;
        case kbRight:
            cursor.right();
            return true;
        default:
            return false;
    }
}

uint8_t typedCharacter(const TEvent& event) {
    const uint8_t c = event.keyDown.charScan.charCode;
    // Control codes such as Enter (0Dh) give 0, which typeCharacterKey takes as nothing typed.
    return c >= 0x20 ? c : 0;
}

void escapeToCancel(TEvent& event) {
    if (event.what != evKeyDown || event.keyDown.keyCode != kbEsc) return;
    event.what = evCommand;
    event.message.command = cmCancel;
    event.message.infoPtr = nullptr;
}

bool takeCancel(TView& window, TEvent& event) {
    if (event.what != evCommand || event.message.command != cmCancel) return false;
    window.clearEvent(event);
    return true;
}
