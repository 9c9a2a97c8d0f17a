/*
 * Checks a scroll bar's drawing, its clamping of values, and its answers to clicks, drags and
 * keys. The helpers put vertical or horizontal bars into one dialog, where a recorder counts the
 * broadcasts of each bar separately. A bar of the default length has arrows in cells 0 and 9 and
 * the thumb somewhere in cells 1 to 8, which the expected positions rest on. Tests set the value,
 * range and steps with setParams first, then act and compare.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tv/controls_fixture.h"
#include "tv/scrollbar.h"
#include "tv/window.h"

namespace {

class ScrollBar : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        dialog = makeDialog();
        recorder = new BroadcastRecorder;
        dialog->insert(recorder);
    }
    // The dialog takes the bar, so tests never destroy it. This column and the row used by
    // horizontal() do not overlap, so both kinds can stand in the dialog together.
    TScrollBar* vertical(int length = 10) {
        TScrollBar* bar = new TScrollBar(TRect(30, 2, 31, 2 + length));
        dialog->insert(bar);
        return bar;
    }
    TScrollBar* horizontal(int length = 10) {
        TScrollBar* bar = new TScrollBar(TRect(2, 15, 2 + length, 16));
        dialog->insert(bar);
        return bar;
    }
    // Joins the raw character codes from top to bottom, so a whole bar can be compared with one
    // string.
    std::string column(TScrollBar* bar) {
        std::string s;
        for (int y = 0; y < bar->size.y; ++y) s += static_cast<char>(charOf(bar, 0, y));
        return s;
    }

    TDialog* dialog = nullptr;
    BroadcastRecorder* recorder = nullptr;
};

TEST_F(ScrollBar, DrawsArrowsPageAreaAndThumbWhereTheValueIs) {
    TScrollBar* bar = vertical();
    bar->setParams(0, 0, 100, 9, 1);
    EXPECT_EQ(column(bar), "\x1E\xFE\xB1\xB1\xB1\xB1\xB1\xB1\xB1\x1F");
    for (int y = 0; y < 10; ++y) EXPECT_EQ(attrOf(bar, 0, y), grayDialog::scrollBar) << y;
    bar->setValue(100);
    EXPECT_EQ(column(bar), "\x1E\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xFE\x1F");
    // The thumb has 7 steps between cells 1 and 8. Half of them is 3.5, which rounds to 4, and
    // adding the arrow cell gives 5.
    bar->setValue(50);
    EXPECT_EQ(bar->getPos(), 5);  // half-way along the eight inner cells, rounded

    TScrollBar* h = horizontal();
    EXPECT_EQ(rowOf(h, 0), "\x11\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\x10");  // no range: no thumb
}

TEST_F(ScrollBar, SetParamsKeepsTheValueInRangeAndBroadcastsChanges) {
    TScrollBar* bar = vertical();
    // The arguments are value, minimum, maximum, page step and arrow step. A value of 50 is cut to
    // the maximum of 20, and the change from the initial 0 sends one broadcast.
    bar->setParams(50, 10, 20, 5, 1);
    EXPECT_EQ(bar->value, 20);
    EXPECT_EQ(recorder->count(cmScrollBarChanged, bar), 1);
    bar->setParams(20, 10, 5, 5, 1);  // max below min becomes min
    EXPECT_EQ(bar->maxVal, 10);
    EXPECT_EQ(bar->value, 10);
    EXPECT_EQ(recorder->count(cmScrollBarChanged, bar), 2);
    bar->setStep(7, 2);
    EXPECT_EQ(recorder->count(cmScrollBarChanged, bar), 2);  // same value: no news
    EXPECT_EQ(bar->pgStep, 7);
    EXPECT_EQ(bar->arStep, 2);
}

struct ClickCase {
    const char* name;
    int at;  // cell along the bar
    int expected;
};

class ScrollBarClicks : public ScrollBar, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ScrollBarClicks, StepByPart) {
    const ClickCase& c = GetParam();
    for (bool isVertical : {true, false}) {
        TScrollBar* bar = isVertical ? vertical() : horizontal();
        // The parameters are set anew for each bar, so the vertical and horizontal runs start from
        // the same state.
        bar->setParams(50, 0, 100, 10, 2);  // thumb in cell 5
        TPoint at = isVertical ? TPoint{0, c.at} : TPoint{c.at, 0};
        EXPECT_TRUE(click(dialog, bar, at));
        EXPECT_EQ(bar->value, c.expected) << (isVertical ? "vertical" : "horizontal");
        EXPECT_GE(recorder->count(cmScrollBarClicked, bar), 1);
    }
}

// From 50, an arrow moves by 2 and a click between arrow and thumb by the page step of 10. A click
// on the thumb itself changes nothing.
INSTANTIATE_TEST_SUITE_P(Parts, ScrollBarClicks,
                         ::testing::Values(ClickCase{"BackArrow", 0, 48},
                                           ClickCase{"PageBefore", 2, 40},
                                           ClickCase{"Thumb", 5, 50}, ClickCase{"PageAfter", 7, 60},
                                           ClickCase{"ForwardArrow", 9, 52}),
                         [](const ::testing::TestParamInfo<ClickCase>& info) {
                             return info.param.name;
                         });

TEST_F(ScrollBar, DraggingTheThumbSetsTheValueWhereItIsDropped) {
    TScrollBar* bar = vertical();
    bar->setParams(0, 0, 70, 10, 1);
    // With value 0 the thumb is in cell 1, so the drag begins on it. Four of the seven steps over
    // a range of 70 make 40.
    drag(dialog, bar, TPoint{0, 1}, TPoint{0, 5});
    EXPECT_EQ(bar->value, 40);  // cell 5 of the cells 1..8 stands for 4/7 of the range
    EXPECT_EQ(bar->getPos(), 5);
    // The value is set once, at the drop. Broadcasting for each cell passed on the way would raise
    // this count.
    EXPECT_EQ(recorder->count(cmScrollBarChanged, bar), 1);

    // A drop outside the bar leaves the value alone; it is not pulled to the nearest end, which
    // would give 70.
    drag(dialog, bar, TPoint{0, 5}, TPoint{0, 30});  // dropped far off the bar: stays
    EXPECT_EQ(bar->value, 40);
}

struct KeyCase {
    const char* name;
    bool isVertical;
    ushort key;
    int expected;
};

// Inherits the bar helpers and takes its cases through the parameter interface, since the fixture
// already has the gtest base.
class ScrollBarKeys : public ScrollBar, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScrollBarKeys, MoveTheValue) {
    const KeyCase& c = GetParam();
    TScrollBar* bar = c.isVertical ? vertical() : horizontal();
    bar->setParams(50, 0, 100, 10, 2);
    TEvent e = keyEvent(c.key);
    // The event goes straight to the bar, so the result does not depend on which view is selected
    // in the dialog.
    bar->handleEvent(e);
    // A handled event is cleared, which keeps other views from acting on the same key.
    EXPECT_EQ(e.what, evNothing);
    EXPECT_EQ(bar->value, c.expected);
    EXPECT_EQ(recorder->count(cmScrollBarClicked, bar), 1);
}

// Each orientation has its own keys. Starting at 50, arrows move by 2 and page keys by 10, while
// the end keys jump to 0 or 100. A horizontal bar pages with Ctrl and an arrow.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScrollBarKeys,
    ::testing::Values(KeyCase{"Up", true, kbUp, 48}, KeyCase{"Down", true, kbDown, 52},
                      KeyCase{"PgUp", true, kbPgUp, 40}, KeyCase{"PgDn", true, kbPgDn, 60},
                      KeyCase{"CtrlPgUp", true, kbCtrlPgUp, 0},
                      KeyCase{"CtrlPgDn", true, kbCtrlPgDn, 100},
                      KeyCase{"Left", false, kbLeft, 48}, KeyCase{"Right", false, kbRight, 52},
                      KeyCase{"CtrlLeft", false, kbCtrlLeft, 40},
                      KeyCase{"CtrlRight", false, kbCtrlRight, 60},
                      KeyCase{"Home", false, kbHome, 0}, KeyCase{"End", false, kbEnd, 100}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(ScrollBar, OtherKeysPassAndAHiddenBarTakesNone) {
    TScrollBar* bar = vertical();
    bar->setParams(50, 0, 100, 10, 2);
    // Left belongs to horizontal bars, so a vertical one must leave the event as it was.
    TEvent e = keyEvent(kbLeft);
    bar->handleEvent(e);
    EXPECT_EQ(e.what, evKeyDown);
    bar->hide();
    // A fresh event with Down is needed here, because a visible vertical bar would take that key,
    // whereas Left would pass in any case.
    e = keyEvent(kbDown);
    bar->handleEvent(e);
    EXPECT_EQ(e.what, evKeyDown);
    EXPECT_EQ(bar->value, 50);
}

TEST_F(ScrollBar, WindowsStandardBarTakesTheKeysTheFocusedViewLeaves) {
    TWindow* w = new TWindow(TRect(0, 0, 30, 12), "W", 1);
    TProgram::deskTop->insert(w);
    TScrollBar* bar = w->standardScrollBar(sbVertical | sbHandleKeyboard);
    // The window is 30 by 12, so the bar lies on the right frame column, 29, between the two
    // corner rows.
    EXPECT_EQ(bar->getBounds(), TRect(29, 1, 30, 11));
    bar->setParams(0, 0, 20, 5, 1);
    press(w, kbPgDn);
    EXPECT_EQ(bar->value, 5);

    // Without sbHandleKeyboard the bar does not react to a key sent to the window, so Right leaves
    // it at 0.
    TScrollBar* plain = w->standardScrollBar(sbHorizontal);
    EXPECT_EQ(plain->getBounds(), TRect(2, 11, 28, 12));
    plain->setParams(0, 0, 20, 5, 1);
    press(w, kbRight);
    EXPECT_EQ(plain->value, 0);
}

TEST_F(ScrollBar, StreamsItsRangeAndSteps) {
    TScrollBar* bar = vertical();
    // The five numbers all differ, so two fields swapped between writing and reading would show.
    bar->setParams(7, 2, 30, 6, 3);
    std::stringbuf buf;
    opstream out(&buf);
    out << static_cast<const TStreamable*>(bar);
    ipstream in(&buf);
    TScrollBar* copy = nullptr;
    in >> copy;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->value, 7);
    EXPECT_EQ(copy->minVal, 2);
    EXPECT_EQ(copy->maxVal, 30);
    EXPECT_EQ(copy->pgStep, 6);
    EXPECT_EQ(copy->arStep, 3);
    EXPECT_EQ(copy->chars[0], '\x1E');
    // The copy was never inserted into a group, so the test has to destroy it.
    TObject::destroy(copy);
}

}  // namespace
