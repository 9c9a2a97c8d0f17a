// Events: what the keyboard, the mouse and the views themselves send to views.
#pragma once

#include "tv/commands.h"
#include "tv/keys.h"
#include "tv/objects.h"
#include "tv/tvtypes.h"

// Event classes (TEvent::what).
inline constexpr ushort evMouseDown = 0x0001, evMouseUp = 0x0002, evMouseMove = 0x0004,
                        evMouseAuto = 0x0008, evKeyDown = 0x0010, evCommand = 0x0100,
                        evBroadcast = 0x0200;
// Masks to test with &: evMouse joins the four mouse bits, 1 + 2 + 4 + 8 = 0x0F, and evMessage is
// the whole high byte, so it covers both commands and broadcasts.
inline constexpr ushort evNothing = 0x0000, evMouse = 0x000F, evKeyboard = 0x0010,
                        evMessage = 0xFF00;

// Mouse buttons (TEvent::mouse.buttons).
inline constexpr uchar mbLeftButton = 0x01, mbRightButton = 0x02, mbMiddleButton = 0x04;
// Mouse event flags (TEvent::mouse.eventFlags).
inline constexpr ushort meMouseMoved = 0x01, meDoubleClick = 0x02;

struct MouseEventType {
    TPoint where;  // screen coordinates
    ushort eventFlags;
    ushort controlKeyState;
    uchar buttons;
    Boolean doubleClick;
};

struct CharScanType {
    uchar charCode;
    uchar scanCode;
};

struct KeyDownEvent {
    union {
        ushort keyCode;
        CharScanType charScan;
    };
    ushort controlKeyState;
};

// The command decides which info member holds the argument; cmFileFocused, for example, passes a
// TSearchRec through infoPtr.
struct MessageEvent {
    ushort command;
    union {
        void* infoPtr;
        long infoLong;
        ushort infoWord;
        short infoInt;
        uchar infoByte;
        char infoChar;
    };
};

// The class in what tells which union member is valid: mouse for the evMouse bits, keyDown for
// evKeyDown, message for the evMessage bits. Test it before reading the union.
struct TEvent {
    ushort what;
    union {
        MouseEventType mouse;
        KeyDownEvent keyDown;
        MessageEvent message;
    };
};
