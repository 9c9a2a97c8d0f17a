// The program: the group that fills the screen, holds the desktop, the menu bar and the status
// line, runs the event loop and owns the screen and the input.
#pragma once

#include "tv/view.h"

class TStatusLine;
class TMenuBar;
class TDeskTop;
class TDialog;
class TWindow;

// How the program makes its three main views (each may be 0 to go without).
class TProgInit {
  public:
    TProgInit();
    TProgInit(TStatusLine* (*cStatusLine)(TRect), TMenuBar* (*cMenuBar)(TRect),
              TDeskTop* (*cDeskTop)(TRect));

  protected:
    TStatusLine* (*createStatusLine)(TRect);
    TMenuBar* (*createMenuBar)(TRect);
    TDeskTop* (*createDeskTop)(TRect);
};

// Application palettes (TProgram::appPalette).
inline constexpr int apColor = 0, apBlackWhite = 1, apMonochrome = 2;

// Milliseconds the event loop waits for input before it calls idle() again.
inline constexpr int eventWaitMs = 50;

class TProgram : public TGroup, public virtual TProgInit {
  public:
    TProgram();
    ~TProgram() override;
    void shutDown() override;

    virtual Boolean canMoveFocus();
    virtual ushort executeDialog(TDialog* pD, void* data = nullptr);
    void getEvent(TEvent& event) override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // Runs whenever no event is waiting: updates the status line and broadcasts changes of the
    // command set.
    virtual void idle();
    virtual void initScreen();
    virtual void outOfMemory();
    void putEvent(TEvent& event) override;
    virtual void run();
    virtual TWindow* insertWindow(TWindow* pWin);
    void setScreenMode(ushort mode);
    TView* validView(TView* p);

    // Gives the terminal back (around a graphics screen or a shell) and takes it again, then
    // redraws everything.
    virtual void suspend();
    virtual void resume();

    static TStatusLine* initStatusLine(TRect r);
    static TMenuBar* initMenuBar(TRect r);
    static TDeskTop* initDeskTop(TRect r);

    // Ends the wait of the event loop at once; callable from any thread (data arrived).
    static void wakeUp();
    // Whether an event put with putEvent waits to be taken.
    static Boolean eventPending();

    static TProgram* application;
    static TStatusLine* statusLine;
    static TMenuBar* menuBar;
    static TDeskTop* deskTop;
    static int appPalette;

  protected:
    static TEvent pending;
};

class TApplication : public TProgram {
  public:
    TApplication();
    ~TApplication() override;

    void handleEvent(TEvent& event) override;
    virtual void cascade();
    virtual void tile();
    virtual void dosShell();
    virtual TRect getTileRect();
};
