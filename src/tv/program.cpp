/*
 * Runs the application's root group. The constructor asks three maker functions for the desktop,
 * status line and menu bar and inserts what they return; run then executes the group, which draws
 * events from getEvent and hands them to handleEvent until cmQuit ends the modal state. getEvent
 * tries the one-slot pending store first, then the mouse, then the keyboard, and calls idle when
 * it finds nothing. The program pointer, its three views and the pending event are static, so they
 * serve one program at a time.
 */
#include "tv/program.h"

#include "text/cp866.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/eventqueue.h"
#include "tv/menus.h"
#include "tv/palettes.h"
#include "tv/screen.h"
#include "tv/statusline.h"
#include "tv/window.h"

TProgram* TProgram::application = nullptr;
TStatusLine* TProgram::statusLine = nullptr;
TMenuBar* TProgram::menuBar = nullptr;
TDeskTop* TProgram::deskTop = nullptr;
int TProgram::appPalette = apColor;
TEvent TProgram::pending = {};

namespace {

// The screen, made ready before the program's group takes its size.
TRect screenRect() {
    TScreen::backend();
    return TRect(0, 0, TScreen::screenWidth, TScreen::screenHeight);
}

}  // namespace

TProgInit::TProgInit()
    : createStatusLine(&TProgram::initStatusLine),
      createMenuBar(&TProgram::initMenuBar),
      createDeskTop(&TProgram::initDeskTop) {}

// TProgInit is a virtual base, so the most derived class constructs it, before the body of
// TProgram's constructor runs. A subclass with its own makers must name this constructor in its
// own initializer list; otherwise the default ones are used.
TProgInit::TProgInit(TStatusLine* (*cStatusLine)(TRect), TMenuBar* (*cMenuBar)(TRect),
                     TDeskTop* (*cDeskTop)(TRect))
    : createStatusLine(cStatusLine), createMenuBar(cMenuBar), createDeskTop(cDeskTop) {}

TProgram::TProgram() : TGroup(screenRect()) {
    application = this;
    pending.what = evNothing;
    initScreen();
    state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
    options = 0;
    buffer = TScreen::screenBuffer;
    TEventQueue::clear();
    TEventQueue::installKeySource();
    // Each maker gets the whole screen and cuts out its own part; a null maker or a null result
    // leaves that view out.
    if (createDeskTop != nullptr && (deskTop = createDeskTop(getExtent())) != nullptr)
        insert(deskTop);
    if (createStatusLine != nullptr && (statusLine = createStatusLine(getExtent())) != nullptr)
        insert(statusLine);
    if (createMenuBar != nullptr && (menuBar = createMenuBar(getExtent())) != nullptr)
        insert(menuBar);
}

TProgram::~TProgram() {
    statusLine = nullptr;
    menuBar = nullptr;
    deskTop = nullptr;
    if (application == this) application = nullptr;
}

void TProgram::shutDown() {
    // Cleared first, because TGroup::shutDown destroys these views; idle, getEvent and
    // canMoveFocus test for null and then skip them.
    statusLine = nullptr;
    menuBar = nullptr;
    deskTop = nullptr;
    TGroup::shutDown();
}

Boolean TProgram::canMoveFocus() {
    return deskTop == nullptr || deskTop->valid(cmReleasedFocus);
}

// Takes over pD: it is destroyed after the run, or by validView when it is not valid. data is
// written only when the result is not cmCancel, and before the dialog goes.
ushort TProgram::executeDialog(TDialog* pD, void* data) {
    ushort c = cmCancel;
    if (validView(pD) != nullptr) {
        if (data != nullptr) pD->setData(data);
        c = deskTop->execView(pD);
        if (c != cmCancel && data != nullptr) pD->getData(data);
        destroy(pD);
    }
    return c;
}

void TProgram::getEvent(TEvent& event) {
    if (pending.what != evNothing) {
        event = pending;
        pending.what = evNothing;
    } else {
        TEventQueue::getMouseEvent(event);
        if (event.what == evNothing) {
            TEventQueue::getKeyEvent(event);
            if (event.what == evNothing) {
                // idle may itself put an event; the test below then skips the wait, and the next
                // call takes that event.
                idle();
                // Nothing to do: sleep until input arrives, wakeUp is called or the short
                // time-out passes, so that idle runs often and an idle program uses no CPU.
                if (pending.what == evNothing) TEventQueue::waitForEvent(eventWaitMs);
            }
        }
    }
    // The status line gets keys, and clicks that land on it, before the event is returned, so it
    // can turn them into commands in place.
    if (statusLine != nullptr) {
        if ((event.what & evKeyDown) || ((event.what & evMouseDown) &&
                                         firstThat(
                                             [](TView* p, void* e) -> Boolean {
                                                 return p->containsMouse(*static_cast<TEvent*>(e));
                                             },
                                             &event) == statusLine))
            statusLine->handleEvent(event);
    }
}

TPalette& TProgram::getPalette() const {
    static TPalette color(cpAppColor, sizeof(cpAppColor) - 1);
    return color;
}

void TProgram::handleEvent(TEvent& event) {
    if (event.what == evKeyDown) {
        char c = getAltChar(event.keyDown.keyCode);
        if (c >= '1' && c <= '9') {
            // For Alt-3 the broadcast carries 3 in place of a pointer. If the focus may not move,
            // the key is swallowed; if no window answers, it goes on to the group.
            if (canMoveFocus()) {
                if (message(deskTop, evBroadcast, cmSelectWindowNum,
                            reinterpret_cast<void*>(static_cast<intptr_t>(c - '0'))) != nullptr)
                    clearEvent(event);
            } else {
                clearEvent(event);
            }
        }
    }
    TGroup::handleEvent(event);
    if (event.what == evCommand && event.message.command == cmQuit) {
        endModal(cmQuit);
        clearEvent(event);
    }
}

void TProgram::idle() {
    if (statusLine != nullptr) statusLine->update();
    if (commandSetChanged) {
        message(this, evBroadcast, cmCommandSetChanged, nullptr);
        commandSetChanged = False;
    }
}

void TProgram::initScreen() {}

void TProgram::outOfMemory() {}

void TProgram::putEvent(TEvent& event) {
    // A second event put before getEvent runs replaces the first.
    pending = event;
}

void TProgram::run() {
    execute();
}

// Takes over pWin: on a null result the window has already been destroyed and the caller must drop
// its pointer.
TWindow* TProgram::insertWindow(TWindow* pWin) {
    if (validView(pWin) != nullptr) {
        if (canMoveFocus()) {
            deskTop->insert(pWin);
            return pWin;
        }
        destroy(pWin);
    }
    return nullptr;
}

void TProgram::setScreenMode(ushort) {
    redraw();
}

TView* TProgram::validView(TView* p) {
    if (p == nullptr) return nullptr;
    if (!p->valid(cmValid)) {
        destroy(p);
        return nullptr;
    }
    return p;
}

void TProgram::suspend() {
    TScreen::suspend();
    // Input queued before the switch must not reach the views afterwards; resume clears the queue
    // again for the same reason.
    TEventQueue::clear();
}

void TProgram::resume() {
    TScreen::resume();
    TEventQueue::clear();
    redraw();
}

TStatusLine* TProgram::initStatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    // The definition covers the whole range of help contexts. Items without text are not shown but
    // still bind their keys.
    return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                  *new TStatusItem(cp866("~Alt-X~ Выход"), kbAltX, cmQuit) +
                                  *new TStatusItem(nullptr, kbF10, cmMenu) +
                                  *new TStatusItem(nullptr, kbAltF3, cmClose) +
                                  *new TStatusItem(nullptr, kbF5, cmZoom) +
                                  *new TStatusItem(nullptr, kbCtrlF5, cmResize));
}

TMenuBar* TProgram::initMenuBar(TRect r) {
    r.b.y = r.a.y + 1;
    return new TMenuBar(r, static_cast<TMenu*>(nullptr));
}

TDeskTop* TProgram::initDeskTop(TRect r) {
    // Leaves the first row to the menu bar and the last to the status line: of 25 rows the desktop
    // gets 1 to 23.
    r.a.y++;
    r.b.y--;
    return new TDeskTop(r);
}

void TProgram::wakeUp() {
    TEventQueue::wakeUp();
}

Boolean TProgram::eventPending() {
    return pending.what != evNothing;
}
