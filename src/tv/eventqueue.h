// The input layer between the backend and the views: one queue of key and mouse events in the
// order they arrived, double clicks and auto-repeat of a held mouse button, and the keyboard
// poll of the platform (kbhit/getch) served from the same queue.
#pragma once

#include "tv/event.h"
#include "tv/tvtypes.h"

class TEventQueue {
  public:
    // Takes the backend's waiting input into the queue.
    static void pump();
    // The next event of the queue when it is a mouse event (or a due auto-repeat of a held
    // button); evNothing otherwise.
    static void getMouseEvent(TEvent& event);
    // The next event of the queue when it is a key (or another event that is not the mouse).
    static void getKeyEvent(TEvent& event);
    // Whether any event is queued or waiting in the backend.
    static bool eventWaiting();
    // Presents the screen and blocks until input arrives, wakeUp is called, a held button
    // needs its auto-repeat, or timeoutMs passes.
    static void waitForEvent(int timeoutMs);
    // Ends waitForEvent at once; safe from any thread.
    static void wakeUp();
    // Drops everything queued and the mouse state (suspend, tests).
    static void clear();

    // kbhit/getch: a key is queued; the next key as the C library's getch returns it (0 then
    // the scan code for a key without a character). readKey blocks.
    static bool keyWaiting();
    static int readKey();
    // Removes the first queued key press with this character code; false when none is queued.
    static bool takeKey(int charCode);
    // Registers the poll with the platform layer (done when the application is built).
    static void installKeySource();
    static void removeKeySource();

    // Mouse timing in milliseconds.
    static int doubleDelay;
    static int repeatDelay;
    static int autoRepeatInterval;
    static Boolean mouseReverse;
};
