/*
 * Runs a one-column list box with a vertical bar in a dialog and checks how the box takes, shows,
 * hands over and streams the string collection behind it. Each test gives the box a collection
 * through newList or setData, then reads back focus, range, text or screen cells. Ownership steers
 * the order of calls: newList destroys the collection it replaces, but the last one outlives the
 * box and must be destroyed by the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "tv/collection.h"
#include "tv/controls_fixture.h"
#include "tv/listbox.h"
#include "tv/object.h"
#include "tv/scrollbar.h"

namespace {

TStringCollection* strings(std::initializer_list<const char*> texts) {
    TStringCollection* c = new TStringCollection(4, 4);
    for (const char* t : texts) c->insert(newStr(t));
    return c;
}

class ListBox : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        dialog = makeDialog();
        bar = new TScrollBar(TRect(22, 2, 23, 7));
        dialog->insert(bar);
        box = new TListBox(TRect(2, 2, 22, 7), 1, bar);
        dialog->insert(box);
        box->select();
    }
    void TearDown() override {
        // The list box does not own what it shows.
        TCollection* shown = box->list();
        // The collection pointer is fetched before this call because the box may no longer exist
        // after it.
        ControlsTest::TearDown();
        TObject::destroy(shown);
    }

    TDialog* dialog = nullptr;
    TScrollBar* bar = nullptr;
    TListBox* box = nullptr;
};

TEST_F(ListBox, ShowsItsCollectionSorted) {
    box->newList(strings({"delta", "alpha", "charlie"}));
    EXPECT_EQ(box->range, 3);
    EXPECT_EQ(box->focused, 0);
    dialog->drawView();
    EXPECT_EQ(rowOf(box, 0, 0, 8), " alpha  ");
    EXPECT_EQ(rowOf(box, 2, 0, 8), " delta  ");
    char text[8];
    // maxLen leaves out the terminator, so 3 gives "cha" and writes four bytes. Index 7 lies past
    // the three items and gives an empty string.
    box->getText(text, 1, 3);
    EXPECT_STREQ(text, "cha");
    box->getText(text, 7, 5);
    EXPECT_STREQ(text, "");
}

TEST_F(ListBox, DataRecordIsTheCollectionAndTheFocusedIndex) {
    EXPECT_EQ(box->dataSize(), sizeof(TCollection*) + 2);
    TStringCollection* items = strings({"a", "b", "c", "d"});
    unsigned char rec[sizeof(TListBoxRec)];
    TListBoxRec in{items, 2};
    std::memcpy(rec, &in, sizeof in);
    box->setData(rec);
    EXPECT_EQ(box->list(), items);
    EXPECT_EQ(box->focused, 2);
    EXPECT_EQ(bar->value, 2);

    // Down moves the focus from 2 to 3, the last of the four items, and getData must report the
    // new index.
    press(dialog, kbDown);
    TListBoxRec out{nullptr, 0};
    box->getData(rec);
    std::memcpy(&out, rec, sizeof out);
    EXPECT_EQ(out.items, items);
    EXPECT_EQ(out.selection, 3);
}

TEST_F(ListBox, NewListReplacesAndReleasesTheOldOne) {
    box->newList(strings({"one", "two"}));
    // Index 1 would not exist in the one-item list that follows, so newList has to reset the
    // focus.
    box->focusItem(1);
    box->newList(strings({"x"}));  // the first collection is destroyed here (ASan would tell)
    EXPECT_EQ(box->range, 1);
    EXPECT_EQ(box->focused, 0);
    box->newList(nullptr);
    EXPECT_EQ(box->range, 0);
    char text[4] = "zzz";
    box->getText(text, 0, 3);
    EXPECT_STREQ(text, "");
}

TEST_F(ListBox, StreamsItsItems) {
    box->newList(strings({"first", "second"}));
    box->focusItem(1);
    std::stringbuf buf;
    opstream out(&buf);
    out << static_cast<const TStreamable*>(box);
    ipstream in(&buf);
    TListBox* copy = nullptr;
    in >> copy;
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->list(), nullptr);
    EXPECT_EQ(copy->list()->getCount(), 2);
    EXPECT_STREQ(static_cast<const char*>(copy->list()->at(1)), "second");
    EXPECT_EQ(copy->focused, 1);
    // Destroying the copy leaves its collection alive, so the pointer is saved first.
    TCollection* copied = copy->list();
    TObject::destroy(copy);
    TObject::destroy(copied);
}

}  // namespace
