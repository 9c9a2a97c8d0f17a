// The control tests on the framework's headless application (tv_fixture.h): controls go into a
// gray dialog on the desktop, events are handed to the dialog as the event loop would, and the
// screen is read back as cells.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "text/cp866.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/keys.h"
#include "tv/tv_fixture.h"

// Attributes of the standard colour set for the controls of a gray dialog.
namespace grayDialog {
inline constexpr uchar inputNormal = 0x1F, inputSelected = 0x2F, inputArrows = 0x1A;
inline constexpr uchar clusterNormal = 0x30, clusterSelected = 0x3F, clusterShortcut = 0x3E,
                       clusterDisabled = 0x38;
inline constexpr uchar scrollBar = 0x13;
inline constexpr uchar listNormal = 0x30, listFocused = 0x2F, listSelected = 0x3E,
                       listDivider = 0x31;
inline constexpr uchar historyArrow = 0x20, historySides = 0x72;
inline constexpr uchar infoPane = 0x13;
}  // namespace grayDialog

// A view of no size that keeps the broadcasts its group passes round.
class BroadcastRecorder : public TView {
  public:
    BroadcastRecorder() : TView(TRect(0, 0, 0, 0)) { eventMask = evBroadcast; }
    void handleEvent(TEvent& e) override {
        if (e.what == evBroadcast) seen.push_back({e.message.command, e.message.infoPtr});
    }
    int count(ushort command, const void* from) const {
        int n = 0;
        for (const auto& [c, p] : seen)
            if (c == command && p == from) ++n;
        return n;
    }
    std::vector<std::pair<ushort, void*>> seen;
};

class ControlsTest : public TvAppTest {
  protected:
    void SetUp() override {
        TvAppTest::SetUp();
        backend_ = &input();
    }

    // A dialog inserted into the desktop (not run), which the controls go into.
    TDialog* makeDialog(const TRect& bounds = TRect(0, 0, 60, 20)) {
        TDialog* d = new TDialog(bounds, "Test");
        TProgram::deskTop->insert(d);
        return d;
    }

    // The characters of a row of a view, from its local column x on.
    static std::string rowOf(TView* v, int y, int x = 0, int width = -1) {
        TPoint at = v->makeGlobal(TPoint{x, y});
        if (width < 0) width = v->size.x - x;
        std::string s;
        for (int i = 0; i < width; ++i) s += static_cast<char>(charAt(at.x + i, at.y));
        return s;
    }
    static uchar attrOf(TView* v, int x, int y) {
        TPoint at = v->makeGlobal(TPoint{x, y});
        return attrAt(at.x, at.y);
    }
    static uchar charOf(TView* v, int x, int y) {
        TPoint at = v->makeGlobal(TPoint{x, y});
        return charAt(at.x, at.y);
    }

    // A key as the keyboard gives it, handed to the group the way the event loop would.
    static TEvent keyEvent(ushort keyCode, ushort shiftState = 0) {
        TEvent e{};
        e.what = evKeyDown;
        e.keyDown.keyCode = keyCode;
        e.keyDown.controlKeyState = shiftState;
        return e;
    }
    static TEvent charEvent(uchar c) {
        TEvent e{};
        e.what = evKeyDown;
        e.keyDown.charScan.charCode = c;
        e.keyDown.charScan.scanCode = scanCodeOfChar(c);
        return e;
    }
    // Returns whether the group's views consumed the event.
    static bool send(TGroup* g, TEvent e) {
        g->handleEvent(e);
        return e.what == evNothing;
    }
    static bool press(TGroup* g, ushort keyCode, ushort shiftState = 0) {
        return send(g, keyEvent(keyCode, shiftState));
    }
    // Types CP866 text made from UTF-8.
    static void type(TGroup* g, const char* utf8) {
        for (char c : toCp866(utf8)) send(g, charEvent(static_cast<uchar>(c)));
    }

    // A click at a local point of a view: the press goes to the group, the release waits in the
    // input for the view's mouse loop.
    bool click(TGroup* g, TView* v, TPoint local, bool doubleClick = false) {
        TPoint where = v->makeGlobal(local);
        backend_->injectMouse(evMouseUp, where, 0);
        TEvent e{};
        e.what = evMouseDown;
        e.mouse.where = where;
        e.mouse.buttons = mbLeftButton;
        e.mouse.doubleClick = doubleClick;
        e.mouse.eventFlags = doubleClick ? meDoubleClick : 0;
        return send(g, e);
    }
    // A press at one point and a release at another, with the move in between.
    bool drag(TGroup* g, TView* v, TPoint from, TPoint to) {
        backend_->injectMouse(evMouseMove, v->makeGlobal(to), mbLeftButton);
        backend_->injectMouse(evMouseUp, v->makeGlobal(to), 0);
        TEvent e{};
        e.what = evMouseDown;
        e.mouse.where = v->makeGlobal(from);
        e.mouse.buttons = mbLeftButton;
        return send(g, e);
    }

    tv::HeadlessBackend* backend_ = nullptr;
};
