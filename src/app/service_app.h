// The application object: menu bar, an invisible status line that carries only hot keys, the
// desktop, and the register status line on the bottom row. Its event handler turns each menu
// command into one call of the handler that implements it; its idle handler keeps the register
// status line live.
#pragma once

#include "tv/program.h"

class TRegisterStatusView;
class TMenuBar;
class TStatusLine;

class TServiceApp : public TApplication {
  public:
    TServiceApp();
    ~TServiceApp() override;

    void handleEvent(TEvent& event) override;
    TPalette& getPalette() const override;
    void idle() override;

    static TMenuBar* initMenuBar(TRect r);
    static TStatusLine* initStatusLine(TRect r);
    // Where the serial-port indicator of the terminal sits: the last 18 columns of the top row.
    static TRect comIndicatorBounds(const TRect& extent);

    TRegisterStatusView* statusView = nullptr;
};
