// Rectangles, draw buffers with ~hot~ text, palettes and the colour mapping through the owner
// chain, and the command set.
#include <gtest/gtest.h>

#include "tv/commandset.h"
#include "tv/drawbuffer.h"
#include "tv/objects.h"
#include "tv/palette.h"
#include "tv/view.h"

namespace {

TEST(Rect, IntersectUnionMoveGrowContains) {
    TRect r(0, 0, 10, 5);
    EXPECT_TRUE(r.contains(TPoint{9, 4}));
    EXPECT_FALSE(r.contains(TPoint{10, 4}));
    EXPECT_EQ(TRect(0, 0, 10, 5).intersect(TRect(5, 2, 20, 20)), TRect(5, 2, 10, 5));
    EXPECT_TRUE(TRect(0, 0, 10, 5).intersect(TRect(20, 20, 30, 30)).isEmpty());
    EXPECT_EQ(TRect(0, 0, 2, 2).Union(TRect(5, 5, 6, 7)), TRect(0, 0, 6, 7));
    EXPECT_EQ(TRect(1, 1, 3, 3).move(2, -1), TRect(3, 0, 5, 2));
    EXPECT_EQ(TRect(5, 5, 10, 10).grow(1, -1), TRect(4, 6, 11, 9));
}

TEST(DrawBuffer, CStrColoursTheHotPartAndSkipsTildes) {
    TDrawBuffer b;
    b.moveChar(0, '.', 0x07, 10);
    ushort n = b.moveCStr(1, "~F~ile", 0x7470);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(b.data[0], 0x072E);
    EXPECT_EQ(b.data[1], 0x7446);  // 'F' hot
    EXPECT_EQ(b.data[2], 0x7069);  // 'i' normal
    EXPECT_EQ(b.data[4], 0x7065);
    EXPECT_EQ(b.data[5], 0x072E);
    EXPECT_EQ(cstrlen("~F~ile"), 4);
    EXPECT_EQ(cstrlen("E~x~it"), 4);
}

TEST(DrawBuffer, ZeroAttributeKeepsColoursAndZeroCharKeepsText) {
    TDrawBuffer b;
    b.moveChar(0, 'a', 0x1F, 3);
    b.moveStr(0, "xy", 0);
    EXPECT_EQ(b.data[0], 0x1F78);
    EXPECT_EQ(b.data[2], 0x1F61);
    b.moveChar(0, 0, 0x2E, 3);
    EXPECT_EQ(b.data[1], 0x2E79);
    b.putAttribute(2, 0x70);
    b.putChar(0, 'z');
    EXPECT_EQ(b.data[2], 0x7061);
    EXPECT_EQ(b.data[0], 0x2E7A);
    EXPECT_EQ(b.moveStr(5, "abcdef", 0x07, 3), 3);
    EXPECT_EQ(b.data[7], 0x0763);
    b.moveBuf(0, "q\0r", 0x30, 3);  // a NUL ends the copy
    EXPECT_EQ(b.data[0], 0x3071);
    EXPECT_EQ(b.data[1], 0x2E79);
}

// Views with palettes of their own, for the mapping through the chain.
class Colored : public TView {
  public:
    Colored(const char* p, ushort len) : TView(TRect(0, 0, 1, 1)), palette_(p, len) {}
    TPalette& getPalette() const override { return const_cast<TPalette&>(palette_); }

  private:
    TPalette palette_;
};

TEST(Palette, ColoursMapThroughEveryOwner) {
    // The top level holds attributes; the middle maps 1->3, 2->1; the view maps 1->2, 2->9.
    class Top : public TGroup {
      public:
        Top() : TGroup(TRect(0, 0, 10, 10)), p_("\x11\x22\x33", 3) {}
        TPalette& getPalette() const override { return const_cast<TPalette&>(p_); }
        TPalette p_;
    };
    class Middle : public TGroup {
      public:
        Middle() : TGroup(TRect(0, 0, 5, 5)), p_("\x03\x01", 2) {}
        TPalette& getPalette() const override { return const_cast<TPalette&>(p_); }
        TPalette p_;
    };
    auto* outer = new Top;
    auto* middle = new Middle;
    auto* leaf = new Colored("\x02\x01\x09", 3);
    outer->insert(middle);
    middle->insert(leaf);
    EXPECT_EQ(leaf->mapColor(1), 0x11);  // 1 -> 2 -> 1 -> 0x11
    EXPECT_EQ(leaf->mapColor(2), 0x33);  // 2 -> 1 -> 3 -> 0x33
    EXPECT_EQ(leaf->getColor(0x0201), 0x3311);
    // An index beyond a palette is the error colour.
    EXPECT_EQ(leaf->mapColor(3), TView::errorAttr);
    EXPECT_EQ(leaf->mapColor(4), TView::errorAttr);
    EXPECT_EQ(leaf->mapColor(0), TView::errorAttr);
    // A view without a palette passes indexes on unchanged.
    auto* plain = new TView(TRect(0, 0, 1, 1));
    middle->insert(plain);
    EXPECT_EQ(plain->mapColor(1), 0x33);
    TObject::destroy(outer);
}

TEST(CommandSet, EnableDisableAndCompare) {
    TCommandSet s;
    EXPECT_TRUE(s.isEmpty());
    s += 10;
    s += 255;
    s += 300;  // beyond the set: ignored
    EXPECT_TRUE(s.has(10));
    EXPECT_TRUE(s.has(255));
    EXPECT_FALSE(s.has(300));
    TCommandSet t;
    t += 10;
    EXPECT_EQ(s & t, t);
    s -= t;
    EXPECT_FALSE(s.has(10));
    EXPECT_NE(s, t);
}

TEST(CommandSet, ViewsShareTheEnabledCommands) {
    TCommandSet saved;
    TView::getCommands(saved);
    TView::commandSetChanged = False;
    EXPECT_TRUE(TView::commandEnabled(200));
    TView::disableCommand(200);
    EXPECT_FALSE(TView::commandEnabled(200));
    EXPECT_TRUE(TView::commandSetChanged);
    EXPECT_TRUE(TView::commandEnabled(1000));  // above 255: always
    TView::disableCommand(1000);
    EXPECT_TRUE(TView::commandEnabled(1000));
    TView::enableCommand(200);
    EXPECT_TRUE(TView::commandEnabled(200));
    // Window commands wait for a window to enable them.
    EXPECT_FALSE(TView::commandEnabled(cmClose));
    TView::setCommands(saved);
}

}  // namespace
