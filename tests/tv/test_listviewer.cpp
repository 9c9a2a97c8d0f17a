/*
 * Drives a list viewer through keys, mouse clicks and scroll bars, and compares its focus, top
 * item and drawn cells with worked-out values. The fixture puts a broadcast recorder in a dialog,
 * and makeList adds a bar and a five-row list tied to it. Events go in through the dialog, so the
 * list must be selected to get the keys. Focus and bar value follow each other in both directions,
 * which is why many tests check both.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "tv/controls_fixture.h"
#include "tv/inputline.h"
#include "tv/listviewer.h"
#include "tv/scrollbar.h"

namespace {

// Items "Item 0", "Item 1", ...
class NumberList : public TListViewer {
  public:
    using TListViewer::TListViewer;
    // The text is made from the index alone, even for an index past the range. Blank rows below
    // the last item therefore prove that the viewer checks its range before drawing. dest must
    // have room for maxLen + 1 bytes.
    void getText(char* dest, int item, int maxLen) override {
        std::snprintf(dest, static_cast<size_t>(maxLen) + 1, "Item %d", item);
    }
};

class ListViewer : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        dialog = makeDialog();
        recorder = new BroadcastRecorder;
        dialog->insert(recorder);
    }
    // A list of five rows at (2,2) with a vertical bar beside it.
    NumberList* makeList(int range, ushort columns = 1, int width = 20, TScrollBar* h = nullptr) {
        // The bars are created first because the list's constructor takes pointers to them. This
        // one covers the same rows 2 to 6 as the list and stands just right of it, at column 22
        // for the default width.
        bar = new TScrollBar(TRect(2 + width, 2, 3 + width, 7));
        dialog->insert(bar);
        if (h != nullptr) dialog->insert(h);
        list = new NumberList(TRect(2, 2, 2 + width, 7), columns, h, bar);
        dialog->insert(list);
        list->setRange(range);
        // Keys pressed in the dialog reach the selected view, and the focused item is lit only
        // while the list is selected.
        list->select();
        return list;
    }

    TDialog* dialog = nullptr;
    BroadcastRecorder* recorder = nullptr;
    TScrollBar* bar = nullptr;
    NumberList* list = nullptr;
};

TEST_F(ListViewer, DrawsItemsWithTheFocusedOneLit) {
    makeList(3);
    list->focusItem(1);
    dialog->drawView();
    EXPECT_EQ(rowOf(list, 0), " Item 0             ");
    EXPECT_EQ(rowOf(list, 1), " Item 1             ");
    EXPECT_EQ(rowOf(list, 3), std::string(20, ' '));
    EXPECT_EQ(attrOf(list, 0, 0), grayDialog::listNormal);
    EXPECT_EQ(attrOf(list, 0, 1), grayDialog::listFocused);
    // Cell 19 is the last of the row, so the highlight spans the full width and not just the text.
    EXPECT_EQ(attrOf(list, 19, 1), grayDialog::listFocused);
    EXPECT_EQ(list->cursor.y, 1);
}

TEST_F(ListViewer, EmptyListSaysSo) {
    makeList(0);
    dialog->drawView();
    EXPECT_EQ(rowOf(list, 0, 0, 9), " <empty> ");
    EXPECT_EQ(attrOf(list, 1, 0), grayDialog::listNormal);
}

TEST_F(ListViewer, ColumnsAreDividedAndFilledTopToBottom) {
    makeList(8, 2, 20);
    dialog->drawView();
    // Each column is 11 cells wide including its divider (the second one falls outside).
    EXPECT_EQ(rowOf(list, 0, 0, 11), " Item 0   \xB3");
    EXPECT_EQ(rowOf(list, 0, 11, 9), " Item 5  ");
    EXPECT_EQ(attrOf(list, 10, 0), grayDialog::listDivider);
    // Items 0 to 4 fill the first column, so Right moves the focus by one column height, from 0 to
    // 5.
    press(dialog, kbRight);
    EXPECT_EQ(list->focused, 5);
    press(dialog, kbLeft);
    EXPECT_EQ(list->focused, 0);
    // Cell 12 lies in the second 11-cell column, and row 2 there is item 1 * 5 + 2 = 7.
    click(dialog, list, TPoint{12, 2});
    EXPECT_EQ(list->focused, 7);
}

struct KeyCase {
    const char* name;
    int start;
    ushort key;
    int focused;
    int topItem;
};

// The parameter interface is mixed in separately because the fixture already brings the gtest base
// class.
class ListViewerKeys : public ListViewer, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ListViewerKeys, MoveTheFocus) {
    const KeyCase& c = GetParam();
    makeList(20);
    // Focusing the start item also scrolls: item 12 in five rows gives topItem 8, the state from
    // which PgUp then starts.
    list->focusItem(c.start);
    // The key counts as taken even when the focus cannot move, as with Up on item 0.
    EXPECT_TRUE(press(dialog, c.key));
    EXPECT_EQ(list->focused, c.focused);
    EXPECT_EQ(list->topItem, c.topItem);
    EXPECT_EQ(bar->value, c.focused);
}

// There are 20 items in five rows. Down from 4 gives 5 and pulls topItem to 5 - 4 = 1. PgDn from
// 17 would reach 22, is cut to 19 and leaves topItem at 15. End and Home stay within the visible
// rows: from 9, with topItem 5, Home goes to 5.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListViewerKeys,
    ::testing::Values(KeyCase{"Down", 0, kbDown, 1, 0}, KeyCase{"DownScrolls", 4, kbDown, 5, 1},
                      KeyCase{"UpAtTopStays", 0, kbUp, 0, 0}, KeyCase{"PgDn", 2, kbPgDn, 7, 3},
                      KeyCase{"PgUp", 12, kbPgUp, 7, 7}, KeyCase{"PgDnAtEnd", 17, kbPgDn, 19, 15},
                      KeyCase{"EndIsLastVisible", 1, kbEnd, 4, 0},
                      KeyCase{"HomeIsFirstVisible", 9, kbHome, 5, 5},
                      KeyCase{"CtrlPgDnIsLast", 3, kbCtrlPgDn, 19, 15},
                      KeyCase{"CtrlPgUpIsFirst", 18, kbCtrlPgUp, 0, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(ListViewer, SideArrowsOfOneColumnAreNotTaken) {
    makeList(5);
    // With one column there is nowhere to move sideways, so the key is left unhandled for other
    // views.
    EXPECT_FALSE(press(dialog, kbRight));
    EXPECT_FALSE(press(dialog, kbLeft));
}

TEST_F(ListViewer, SpaceAndDoubleClickSelectAndBroadcast) {
    makeList(10);
    press(dialog, kbDown);
    send(dialog, charEvent(' '));
    EXPECT_EQ(recorder->count(cmListItemSelected, list), 1);

    click(dialog, list, TPoint{3, 3});
    EXPECT_EQ(list->focused, 3);
    EXPECT_EQ(recorder->count(cmListItemSelected, list), 1);  // one click only focuses
    // The last argument makes this a double click, which focuses item 4 and also broadcasts the
    // selection, the second one after the space key.
    click(dialog, list, TPoint{3, 4}, true);
    EXPECT_EQ(list->focused, 4);
    EXPECT_EQ(recorder->count(cmListItemSelected, list), 2);

    list->setRange(2);  // a click below the last item goes to the last item
    click(dialog, list, TPoint{3, 4});
    EXPECT_EQ(list->focused, 1);
}

TEST_F(ListViewer, ScrollBarMovesTheFocusAndTheFocusMovesTheBar) {
    makeList(30);
    EXPECT_EQ(bar->maxVal, 29);
    EXPECT_EQ(bar->pgStep, 4);  // one column: a page is the height less one line
    // Setting the bar scrolls just far enough to show item 12 on the last row: 12 - 4 = 8.
    bar->setValue(12);
    EXPECT_EQ(list->focused, 12);
    EXPECT_EQ(list->topItem, 8);
    // focusItemNum cuts an index past the end to the last item, so 40 becomes 29.
    list->focusItemNum(40);
    EXPECT_EQ(list->focused, 29);
    EXPECT_EQ(bar->value, 29);
    // Cell 0 is the up arrow, one step back from 29.
    click(dialog, bar, TPoint{0, 0});
    EXPECT_EQ(list->focused, 28);
}

TEST_F(ListViewer, HorizontalBarShiftsTheText) {
    TScrollBar* h = new TScrollBar(TRect(2, 7, 22, 8));
    makeList(3, 1, 20, h);
    h->setParams(0, 0, 10, 5, 1);
    // The first two characters, "It", drop off while the blank margin cell stays. No drawView call
    // is needed, as the change of value makes the list redraw.
    h->setValue(2);
    EXPECT_EQ(rowOf(list, 0, 0, 6), " em 0 ");
}

TEST_F(ListViewer, ShrinkingTheRangeKeepsTheFocusInside) {
    makeList(20);
    list->focusItem(15);
    // The focus was at 15, with the list scrolled down. Both must come back inside 0 to 3, or the
    // list would draw from items that no longer exist. Row 3 showing "Item 3" below means that
    // topItem is 0 again.
    list->setRange(4);
    EXPECT_EQ(list->focused, 3);
    EXPECT_LE(list->topItem, 3);
    EXPECT_EQ(bar->maxVal, 3);
    dialog->drawView();
    EXPECT_EQ(rowOf(list, 3, 0, 7), " Item 3");
}

TEST_F(ListViewer, InactiveListDrawsNoFocus) {
    makeList(3);
    TInputLine* other = new TInputLine(TRect(2, 10, 12, 11), 5);
    dialog->insert(other);
    other->select();
    EXPECT_EQ(attrOf(list, 1, 0), grayDialog::listSelected);  // the focused item, not lit
    EXPECT_EQ(attrOf(list, 1, 1), grayDialog::listNormal);
}

TEST_F(ListViewer, ListOfNoHeightKeepsItsFocusInRange) {
    // Top and bottom are both 10, so a column holds zero rows and the height cannot serve as a
    // divisor when items are placed in columns. The null bars check that a list works without
    // them.
    NumberList* flat = new NumberList(TRect(2, 10, 22, 10), 2, nullptr, nullptr);
    dialog->insert(flat);
    flat->setRange(6);
    flat->focusItem(5);
    EXPECT_EQ(flat->focused, 5);
    flat->setRange(2);
    EXPECT_EQ(flat->focused, 1);
    dialog->drawView();
}

TEST_F(ListViewer, StreamsItsPlaceAndBars) {
    makeList(9);
    list->focusItem(6);
    std::stringbuf buf;
    opstream out(&buf);
    // The whole dialog is streamed because the list refers to its bar, a sibling view, and that
    // link can be rebuilt only if both are read back.
    out << static_cast<const TStreamable*>(dialog);
    ipstream in(&buf);
    TDialog* copy = nullptr;
    in >> copy;
    ASSERT_NE(copy, nullptr);
    TListViewer* lv = nullptr;
    TScrollBar* vb = nullptr;
    copy->forEachView([&](TView* v) {
        if (auto* p = dynamic_cast<TListViewer*>(v)) lv = p;
        if (auto* p = dynamic_cast<TScrollBar*>(v)) vb = p;
    });
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(lv->range, 9);
    EXPECT_EQ(lv->focused, 6);
    EXPECT_EQ(lv->numCols, 1);
    // The copied list must point at the bar inside the copied dialog, not at the original one.
    EXPECT_EQ(lv->vScrollBar, vb);
    TObject::destroy(copy);
}

}  // namespace
