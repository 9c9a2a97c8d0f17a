// The screen: an 80x25 (or, headless, any size) array of cells that views draw into, and the
// backend that shows it (the terminal over ncurses, or a headless one for tests) and delivers
// input. Drawing only changes the cells; the layer presents them: the event loop before it
// waits for input, and a presenter thread, throttled, for drawing done outside the loop.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>

#include "tv/event.h"
#include "tv/objects.h"
#include "tv/tvtypes.h"

namespace tv {

enum class CursorShape { hidden, underline, block };

// What the framework needs from a display and its input devices.
class ScreenBackend {
  public:
    virtual ~ScreenBackend() = default;

    // The size of the program's screen in cells.
    virtual TPoint size() const = 0;
    // Shows the cells (row-major, size().x * size().y) and the cursor. Called from the event
    // loop's thread or from the presenter thread, never from both at once.
    virtual void present(const TScreenCell* cells, TPoint cursor, CursorShape shape) = 0;
    // The next input event when one is available now (mouse positions in screen cells, key
    // events with key code, character and shift state); false otherwise. Never blocks.
    virtual bool pollEvent(TEvent& event) = 0;
    // Blocks until input may be available, wake() is called, or timeoutMs passes.
    virtual void waitForInput(int timeoutMs) = 0;
    // Ends a waitForInput at once; safe from any thread.
    virtual void wake() = 0;
    // The screen must be presented whole (after a resize or a suspension); clears the flag.
    virtual bool takeRepaintRequest() { return false; }
    // Gives the display and input back to the system (around a graphics screen or a shell) and
    // takes them again.
    virtual void suspend() {}
    virtual void resume() {}
};

// The terminal of the program (standard input and output, TERM); 0 when there is none.
std::unique_ptr<ScreenBackend> makeTerminalBackend();
// A terminal of the given type on other streams (measurements write to /dev/null).
std::unique_ptr<ScreenBackend> makeTerminalBackend(FILE* out, FILE* in, const char* termType);

}  // namespace tv

class TScreen {
  public:
    static ushort screenWidth, screenHeight;
    // The cells, row-major; written by views under bufferMutex().
    static TScreenCell* screenBuffer;

    // Installs the backend (before the application is built); the screen takes its size.
    static void setBackend(std::unique_ptr<tv::ScreenBackend> backend);
    // The backend, made for the terminal on first use when none was installed.
    static tv::ScreenBackend& backend();
    static bool hasBackend();
    // Stops the presenter, restores the terminal and drops the backend.
    static void shutdown();

    // The hardware cursor, in screen coordinates.
    static void setCursor(int x, int y, tv::CursorShape shape);
    static void hideCursor();

    // Views changed cells: the presenter shows them within a frame period.
    static void noteChanged();
    // Presents now when anything changed since the last presentation.
    static void flush();
    // Presents everything again at the next flush.
    static void invalidate();
    // The lock that guards screenBuffer and the cursor.
    static std::mutex& bufferMutex();
    // How often the presenter thread may present (default 60 per second).
    static void setFrameInterval(int milliseconds);
    // How many times the backend was asked to present (for measurements).
    static unsigned long presentCount();

    static void suspend();
    static void resume();
    static void clearScreen();
};
