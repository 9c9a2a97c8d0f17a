// Windows and their frames: drawing, moving, resizing, zooming and closing by keyboard and mouse.
#include <gtest/gtest.h>

#include "tv/tv.h"
#include "tv/tv_fixture.h"

namespace {

class Window : public TvAppTest {
  protected:
    // Bounds are in desktop coordinates, which start one row below the screen's because of the
    // menu bar. The desktop owns the window after insert; the returned pointer is for looking at
    // it.
    TWindow* open(const TRect& r, const char* title, short number) {
        auto* w = new TWindow(r, title, number);
        TProgram::deskTop->insert(w);
        return w;
    }
    // Tests queue a whole key sequence before runUntilIdle, because a keyboard drag reads its own
    // events until Enter or Esc ends it.
    void key(ushort code, ushort shift = 0) { input().injectKey(code, shift); }
};

TEST_F(Window, ActiveFrameIsDoubleWithTitleNumberAndIcons) {
    open(TRect(0, 0, 30, 10), "Title", 3);
    // Screen row 1 is the window's top line.
    EXPECT_EQ(text(1, 0, 30), "╔═[■]══════ Title ═════3═[\x18]═╗");
    // Attributes are a background digit and a foreground digit: 0x1F is white on blue, 0x1A light
    // green on blue.
    EXPECT_EQ(attrAt(0, 1), 0x1F);
    EXPECT_EQ(attrAt(2, 1), 0x1F);  // "[" frame colour
    EXPECT_EQ(attrAt(3, 1), 0x1A);  // the close mark in the icon colour
    // Column 12 is the "T" of the title: (30 - 5) / 2 = 12. The title shares the frame's colour.
    EXPECT_EQ(attrAt(12, 1), 0x1F);
    EXPECT_EQ(text(5, 0, 30), "║" + std::string(28, ' ') + "║");
    EXPECT_EQ(attrAt(5, 5), 0x1F);
    // 0xC8 is "╚" in the screen's code page. The window's last row is 9, so it is screen row 10.
    EXPECT_EQ(charAt(0, 10), 0xC8);
    EXPECT_EQ(text(10, 27, 3), "═─┘");  // the resize handle
    EXPECT_EQ(attrAt(28, 10), 0x1A);
}

TEST_F(Window, PassiveFrameIsSingleWithoutIcons) {
    open(TRect(0, 0, 30, 10), "Back", 1);
    // The second window takes over as the active one. The two don't overlap, so the whole passive
    // frame of the first stays readable.
    open(TRect(40, 5, 70, 15), "Front", 2);
    EXPECT_EQ(text(1, 0, 30), "┌─────────── Back ─────1─────┐");
    EXPECT_EQ(attrAt(0, 1), 0x17);
    // The bottom corners are plain "└" and "┘" with "─" between them, where the active frame has
    // its handle.
    EXPECT_EQ(charAt(0, 10), 0xC0);
    EXPECT_EQ(charAt(28, 10), 0xC4);  // no resize handle
    EXPECT_EQ(charAt(29, 10), 0xD9);
}

TEST_F(Window, CtrlF5MovesWithArrowsResizesWithShiftAndEscUndoes) {
    TWindow* w = open(TRect(5, 5, 35, 15), "W", 1);
    // Plain arrows shift both corners: two right and one down take (5,5,35,15) to (7,6,37,16).
    key(kbCtrlF5);
    key(kbRight);
    key(kbRight);
    key(kbDown);
    key(kbEnter);
    runUntilIdle();
    EXPECT_EQ(w->getBounds(), TRect(7, 6, 37, 16));
    key(kbCtrlF5);
    // With Shift only the bottom-right corner moves: x goes from 37 to 39, y from 16 to 15.
    key(kbRight, kbLeftShift);
    key(kbRight, kbLeftShift);
    key(kbUp, kbLeftShift);
    key(kbEnter);
    runUntilIdle();
    EXPECT_EQ(w->getBounds(), TRect(7, 6, 39, 15));
    key(kbCtrlF5);
    key(kbLeft);
    key(kbLeft);
    // Esc puts back the bounds from before this drag, not those the window was opened with.
    key(kbEsc);
    runUntilIdle();
    EXPECT_EQ(w->getBounds(), TRect(7, 6, 39, 15));
    EXPECT_FALSE(w->getState(sfDragging));
    // Never smaller than the smallest window.
    key(kbCtrlF5);
    // The window is 32 columns wide here, so 40 steps would take the width below zero if the
    // minimum didn't stop it.
    for (int i = 0; i < 40; ++i) key(kbLeft, kbLeftShift);
    key(kbEnter);
    runUntilIdle();
    EXPECT_EQ(w->size.x, minWinSize.x);
}

TEST_F(Window, F5ZoomsToTheDesktopAndBack) {
    TWindow* w = open(TRect(5, 5, 35, 15), "W", 1);
    key(kbF5);
    runUntilIdle();
    EXPECT_EQ(w->getBounds(), TProgram::deskTop->getExtent());
    // The mark sits four columns from the right edge, 80 - 4 = 76, as it does at column 26 of a
    // 30-column window.
    EXPECT_EQ(charAt(76, 1), 0x12);  // the un-zoom mark
    key(kbF5);
    runUntilIdle();
    EXPECT_EQ(w->getBounds(), TRect(5, 5, 35, 15));
}

TEST_F(Window, AltF3AndTheCloseBoxClose) {
    open(TRect(5, 5, 35, 15), "One", 1);
    key(kbAltF3);
    runUntilIdle();
    EXPECT_FALSE(shows("One"));
    EXPECT_EQ(TProgram::deskTop->current, nullptr);
    // With no window left on the desktop there is nothing to close, so the command must be
    // disabled.
    EXPECT_FALSE(TView::commandEnabled(cmClose));

    open(TRect(5, 5, 35, 15), "Two", 2);
    // The close mark is three columns into the top line: 5 + 3 = 8, and desktop row 5 is screen
    // row 6.
    input().injectMouse(evMouseDown, TPoint{8, 6}, mbLeftButton);
    input().injectMouse(evMouseUp, TPoint{8, 6}, 0);
    runUntilIdle();
    EXPECT_FALSE(shows("Two"));
}

TEST_F(Window, MouseDragsTheTitleAndTheCorner) {
    TWindow* w = open(TRect(5, 5, 35, 15), "W", 1);
    // The top line is screen row 6; grab it at column 15.
    input().injectMouse(evMouseDown, TPoint{15, 6}, mbLeftButton);
    // The offset counts from where the title was grabbed, not from the last move. From (15,6) to
    // (20,10) is +5,+4 in all; adding this step's +3,+2 again would put the window too far.
    input().injectMouse(evMouseMove, TPoint{18, 8}, mbLeftButton);
    input().injectMouse(evMouseMove, TPoint{20, 10}, mbLeftButton);
    input().injectMouse(evMouseUp, TPoint{20, 10}, 0);
    runUntilIdle();
    EXPECT_EQ(w->getBounds(), TRect(10, 9, 40, 19));
    // The bottom-right corner (screen 39,19) resizes.
    input().injectMouse(evMouseDown, TPoint{39, 19}, mbLeftButton);
    // The corner cell follows the mouse, and bounds exclude their end. Column 44 gives b.x = 45;
    // screen row 17 is desktop row 16, so b.y = 17.
    input().injectMouse(evMouseMove, TPoint{44, 17}, mbLeftButton);
    input().injectMouse(evMouseUp, TPoint{44, 17}, 0);
    runUntilIdle();
    EXPECT_EQ(w->getBounds(), TRect(10, 9, 45, 17));
}

TEST_F(Window, ClickingAWindowBehindBringsItToTheFront) {
    TWindow* back = open(TRect(0, 0, 30, 10), "Back", 1);
    TWindow* front = open(TRect(10, 5, 40, 15), "Front", 2);
    EXPECT_EQ(TProgram::deskTop->current, front);
    // Column 3 lies left of the front window, which begins at column 10, so the click can only hit
    // the one behind.
    input().injectMouse(evMouseDown, TPoint{3, 4}, mbLeftButton);
    input().injectMouse(evMouseUp, TPoint{3, 4}, 0);
    runUntilIdle();
    EXPECT_EQ(TProgram::deskTop->current, back);
    // Being current isn't enough: the window must also be first in the drawing order, or the other
    // would still cover it.
    EXPECT_EQ(TProgram::deskTop->first(), back);
    EXPECT_EQ(charAt(0, 1), 0xC9);  // active again
}

}  // namespace

namespace {

class FramedViews : public TvAppTest {};

TEST_F(FramedViews, BoxAroundEachFramedViewJoinsTheWindowBorder) {
    auto* w = new TWindow(TRect(0, 0, 30, 10), "T", wnNoNumber);
    // The box is drawn one cell outside the view: columns 2 to 10 and window rows 1 to 4, which
    // are screen rows 2 to 5.
    auto* inside = new TView(TRect(3, 2, 10, 4));
    inside->options |= ofFramed;
    w->insert(inside);
    // This view starts at column 1, so the left side of its box falls on the window border at
    // column 0. The corners there become "╟" joints and the border stays double.
    auto* onBorder = new TView(TRect(1, 6, 8, 7));
    onBorder->options |= ofFramed;
    w->insert(onBorder);
    auto* plain = new TView(TRect(15, 6, 20, 7));  // no ofFramed: no box
    w->insert(plain);
    TProgram::deskTop->insert(w);
    runUntilIdle();
    // Screen row = window row + 1 (the menu bar).
    EXPECT_EQ(text(2, 0, 12), "║ ┌───────┐ ");
    EXPECT_EQ(text(3, 0, 12), "║ │       │ ");
    EXPECT_EQ(text(5, 0, 12), "║ └───────┘ ");
    EXPECT_EQ(text(6, 0, 10), "╟───────┐ ");
    EXPECT_EQ(text(7, 0, 10), "║       │ ");
    EXPECT_EQ(text(8, 0, 10), "╟───────┘ ");
    // Columns 14 to 20 are where the top of a box around the plain view would be.
    EXPECT_EQ(text(6, 14, 7), "       ");
    EXPECT_EQ(attrAt(2, 2), attrAt(0, 2));  // boxes in the frame's colour
}

}  // namespace

namespace {

class WindowTitle : public TvAppTest {};

TEST_F(WindowTitle, TakesAllButTenColumnsEvenWithIcons) {
    // 37 columns: the close icon does not shorten a 23-character title (37 - 10 = 27).
    TProgram::deskTop->insert(new TDialog(TRect(0, 0, 37, 7), "Very long title of 23ch"));
    runUntilIdle();
    EXPECT_NE(text(1, 0, 37).find(" Very long title of 23ch "), std::string::npos);
    // 20 columns: cut to 10 characters, centred, with the close icon drawn over its left blank.
    TProgram::deskTop->insert(new TDialog(TRect(40, 0, 60, 7), "Very long title of 23ch"));
    runUntilIdle();
    // The cut text is "Very long " with its own trailing blank, hence two blanks before the
    // border. It starts at column 5, so the "]" at column 4 covers the left blank.
    EXPECT_EQ(text(1, 40, 20), "╔═[■]Very long  ═══╗");
}

}  // namespace
