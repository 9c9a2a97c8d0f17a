// The terminal window's view: keys typed in it go out through the UART, received bytes (handed
// over one at a time by the application's idle processing) land on its character screen, and
// the terminal menu's commands act on it while it has the focus.
#pragma once

#include "terminal/terminal_screen.h"
#include "tv/view.h"

class TTerminalView : public TView, private TerminalScreenObserver {
  public:
    // W cells per row from the right edge of `bounds`, rows 0 to its bottom edge − 2. Without XMS
    // for the screen the program ends (exit code 8) after telling the user.
    explicit TTerminalView(const TRect& bounds);
    ~TTerminalView() override;

    // A full repaint of the rows from the screen block (the framework asks for it).
    void draw() override;
    void handleEvent(TEvent& event) override;

    TerminalScreen& screen() { return screen_; }

  private:
    void showMarks() override;
    void placeCursor() override;
    void tellLogFailure();
    void drawCells(int row, int column, int count);

    TerminalScreen screen_;
};

// The open terminal's view; null while the terminal is closed.
extern TTerminalView* terminalView;
