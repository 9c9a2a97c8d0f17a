/*
 * Checks that a scroller and its two bars stay in step: setLimit gives the bars their ranges, bar
 * changes move delta, and scrollTo moves the bars. The view under test prints its own delta in
 * each row, so the scroll position can be read off the screen, and it counts its redraws. The
 * fixture selects it last, since its bars are visible only while it is selected.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "tv/controls_fixture.h"
#include "tv/scrollbar.h"
#include "tv/scroller.h"
#include "tv/window.h"

namespace {

// Shows the cell coordinates of its virtual area: "x,y" of the top left cell in each row.
class GridView : public TScroller {
  public:
    using TScroller::TScroller;
    void draw() override {
        ++draws;
        TDrawBuffer b;
        for (int y = 0; y < size.y; ++y) {
            char text[16];
            std::snprintf(text, sizeof text, "%d,%d", delta.x, delta.y + y);
            // Blanking the row first keeps the end of a longer old text from showing after a
            // shorter one.
            b.moveChar(0, ' ', getColor(1), size.x);
            b.moveStr(0, text, getColor(1));
            writeLine(0, y, size.x, 1, b);
        }
    }
    int draws = 0;
};

class Scroller : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new TWindow(TRect(0, 0, 30, 12), "Grid", 1);
        TProgram::deskTop->insert(window);
        h = window->standardScrollBar(sbHorizontal);
        v = window->standardScrollBar(sbVertical);
        TRect inner = window->getExtent();
        inner.grow(-1, -1);
        // The window less its frame is 28 by 10, the size used in the limit calculations.
        grid = new GridView(inner, h, v);
        window->insert(grid);
        grid->select();
    }

    TWindow* window = nullptr;
    TScrollBar* h = nullptr;
    TScrollBar* v = nullptr;
    GridView* grid = nullptr;
};

TEST_F(Scroller, LimitSetsTheBarsRangesAndPages) {
    grid->setLimit(100, 50);
    // The largest offset is the limit less the view size, 72 and 40 here, so the last cell ends at
    // the view's edge. A page is one cell less than the view and keeps one line of overlap.
    EXPECT_EQ(h->maxVal, 100 - 28);
    EXPECT_EQ(h->pgStep, 27);
    EXPECT_EQ(v->maxVal, 50 - 10);
    EXPECT_EQ(v->pgStep, 9);
}

TEST_F(Scroller, BarsMoveTheViewAndScrollToMovesTheBars) {
    grid->setLimit(100, 50);
    v->setValue(7);
    EXPECT_EQ(grid->delta.y, 7);
    EXPECT_EQ(rowOf(grid, 0, 0, 5), "0,7  ");

    int before = grid->draws;
    // Each bar reports its own change, so redrawing on every report would count two draws here.
    grid->scrollTo(3, 20);
    EXPECT_EQ(h->value, 3);
    EXPECT_EQ(v->value, 20);
    EXPECT_EQ(grid->delta.x, 3);
    EXPECT_EQ(grid->delta.y, 20);
    EXPECT_EQ(grid->draws, before + 1);  // both bars moved, one redraw
    EXPECT_EQ(rowOf(grid, 1, 0, 5), "3,21 ");

    grid->scrollTo(500, -4);  // kept inside the limits
    EXPECT_EQ(grid->delta.x, 72);
    EXPECT_EQ(grid->delta.y, 0);
}

TEST_F(Scroller, DrawsInTheWindowsScrollerColour) {
    grid->setLimit(10, 10);
    grid->drawView();
    EXPECT_EQ(attrOf(grid, 0, 0), 0x1E);  // blue window: yellow on blue
}

TEST_F(Scroller, BarsShowOnlyWhileTheScrollerIsSelected) {
    EXPECT_TRUE(v->getState(sfVisible));
    // This scroller has no bars; it only takes the selection away from the grid.
    TScroller* other = new TScroller(TRect(1, 1, 5, 5), nullptr, nullptr);
    window->insert(other);
    other->select();
    EXPECT_FALSE(v->getState(sfVisible));
    EXPECT_FALSE(h->getState(sfVisible));
    grid->select();
    EXPECT_TRUE(v->getState(sfVisible));
}

TEST_F(Scroller, CursorStaysOnItsCellWhileScrolling) {
    grid->setLimit(100, 50);
    grid->setCursor(5, 5);
    // The cursor is kept relative to the view, so scrolling by (2, 3) moves it from (5, 5) to (3,
    // 2).
    grid->scrollTo(2, 3);
    EXPECT_EQ(grid->cursor.x, 3);
    EXPECT_EQ(grid->cursor.y, 2);
}

}  // namespace
