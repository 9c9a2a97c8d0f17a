/*
 * Checks radio buttons and check boxes as parts of a dialog: drawing, keys, mouse, the data record
 * and streaming. Events are sent to the dialog, not to the cluster, so focus and the routing of
 * hot keys are tested along with the cluster itself. Values go in and out through setData and
 * getData as one 16-bit word, which is the index of the chosen item for radio buttons and one bit
 * per item for check boxes. A test that uses arrows, Space or plain letters has to focus the
 * cluster first; Alt keys and clicks need no focus.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tv/checkboxes.h"
#include "tv/controls_fixture.h"
#include "tv/inputline.h"
#include "tv/radiobuttons.h"
#include "tv/sitem.h"

namespace {

// Radio buttons that tell what the cluster asked of them, as a notifying subclass would.
class RecordingRadioButtons : public TRadioButtons {
  public:
    using TRadioButtons::TRadioButtons;
    // Notes the call and then passes it on, because the base class is what makes the choice.
    // Without that call the value would stay as it was.
    void press(int item) override {
        pressed.push_back(item);
        TRadioButtons::press(item);
    }
    // Arrow keys report here and not to press(), which gets hot keys, Space and clicks. The two
    // lists let a test tell the ways apart.
    void movedTo(int item) override {
        moved.push_back(item);
        TRadioButtons::movedTo(item);
    }
    std::vector<int> pressed, moved;
};

class Cluster : public ControlsTest {
  protected:
    // Starts from 0xFFFF, which none of these small clusters can hold, so a getData that wrote
    // nothing won't pass for item 0.
    ushort valueOf(TCluster* c) {
        ushort v = 0xFFFF;
        c->getData(&v);
        return v;
    }
    static void setValue(TCluster* c, ushort v) { c->setData(&v); }
};

TEST_F(Cluster, TakesTheTextsAndDeletesTheChain) {
    TDialog* d = makeDialog();
    TRadioButtons* r =
        new TRadioButtons(TRect(2, 2, 20, 5),
                          new TSItem("~O~ne", new TSItem("~T~wo", new TSItem("T~h~ree", nullptr))));
    d->insert(r);
    // One ushort, however many items there are.
    EXPECT_EQ(r->dataSize(), 2);
    EXPECT_EQ(r->strings->getCount(), 3);
    // The tildes stay in the stored text; they are only turned into a highlighted letter when it
    // is drawn.
    EXPECT_STREQ(static_cast<const char*>(r->strings->at(2)), "T~h~ree");
}

TEST_F(Cluster, RadioButtonsDrawMarkerHotLetterAndFocus) {
    TDialog* d = makeDialog();
    TRadioButtons* r = new TRadioButtons(
        TRect(2, 2, 20, 4), new TSItem(cp866("~П~ервый"), new TSItem("~S~econd", nullptr)));
    d->insert(r);
    r->select();
    setValue(r, 1);
    d->drawView();
    // The marker takes five columns, " ( ) ", so the text begins at column 5. That is why the hot
    // letter's colour is checked there.
    EXPECT_EQ(rowOf(r, 0, 0, 12), toCp866(" ( ) Первый "));
    EXPECT_EQ(rowOf(r, 1, 0, 12), " (\x07) Second ");
    // The cursor item is the chosen one after setData; it is drawn selected to the right edge.
    EXPECT_EQ(attrOf(r, 0, 0), grayDialog::clusterNormal);
    EXPECT_EQ(attrOf(r, 5, 0), grayDialog::clusterShortcut);
    EXPECT_EQ(attrOf(r, 6, 0), grayDialog::clusterNormal);
    EXPECT_EQ(attrOf(r, 0, 1), grayDialog::clusterSelected);
    EXPECT_EQ(attrOf(r, 5, 1), grayDialog::clusterShortcut);
    // The view is 18 columns wide, so column 17 is its last: the selection bar runs past the end
    // of the text.
    EXPECT_EQ(attrOf(r, 17, 1), grayDialog::clusterSelected);
    // The hardware cursor stands between the brackets, at column 2 of the chosen row.
    EXPECT_EQ(r->cursor.x, 2);
    EXPECT_EQ(r->cursor.y, 1);

    TView* other = new TInputLine(TRect(2, 6, 10, 7), 5);
    d->insert(other);
    // Nothing calls drawView after this, so losing the focus must itself redraw the cluster
    // without the selection colour.
    other->select();
    EXPECT_EQ(attrOf(r, 0, 1), grayDialog::clusterNormal);
}

TEST_F(Cluster, CheckBoxesDrawEachSetBit) {
    TDialog* d = makeDialog();
    TCheckBoxes* c = new TCheckBoxes(
        TRect(2, 2, 20, 5), new TSItem("~A~", new TSItem("~B~", new TSItem("~C~", nullptr))));
    d->insert(c);
    // 0x5 is bits 0 and 2, so A and C are checked and B is not.
    setValue(c, 0x5);
    d->drawView();
    EXPECT_EQ(rowOf(c, 0, 0, 6), " [X] A");
    EXPECT_EQ(rowOf(c, 1, 0, 6), " [ ] B");
    EXPECT_EQ(rowOf(c, 2, 0, 6), " [X] C");
}

TEST_F(Cluster, ItemsFlowIntoColumnsAsWideAsTheirLongestText) {
    TDialog* d = makeDialog();
    // Two rows for four items: 0 and 1 fill the first column, 2 and 3 the second.
    TRadioButtons* r = new TRadioButtons(
        TRect(2, 2, 40, 4),
        new TSItem("A", new TSItem("Bbbb", new TSItem("Cc", new TSItem("D", nullptr)))));
    d->insert(r);
    r->select();
    d->drawView();
    // The second column starts after the widest text of the first (4) and the icon (6).
    EXPECT_EQ(rowOf(r, 0, 10, 7), " ( ) Cc");
    EXPECT_EQ(rowOf(r, 1, 10, 6), " ( ) D");

    // Left and right step by the height of the view, 2 here: right goes from 0 to 2, down to 3,
    // left back to 1.
    press(d, kbRight);
    EXPECT_EQ(valueOf(r), 2);
    press(d, kbDown);
    EXPECT_EQ(valueOf(r), 3);
    press(d, kbLeft);
    EXPECT_EQ(valueOf(r), 1);

    // Column 12 is inside the second column, which starts at 10, and row 1 there is item 2 + 1 =
    // 3.
    click(d, r, TPoint{12, 1});
    EXPECT_EQ(valueOf(r), 3);
}

TEST_F(Cluster, RadioArrowsWrapAndChooseAsTheyMove) {
    TDialog* d = makeDialog();
    RecordingRadioButtons* r = new RecordingRadioButtons(
        TRect(2, 2, 20, 5), new TSItem("a", new TSItem("b", new TSItem("c", nullptr))));
    d->insert(r);
    r->select();
    // Up from item 0 wraps to the last item, 2, and down from there wraps to 0. Each step already
    // changes the value.
    EXPECT_TRUE(press(d, kbUp));
    EXPECT_EQ(valueOf(r), 2);
    EXPECT_TRUE(press(d, kbDown));
    EXPECT_EQ(valueOf(r), 0);
    EXPECT_EQ(r->moved, (std::vector<int>{2, 0}));
    EXPECT_TRUE(r->pressed.empty());
}

TEST_F(Cluster, HotKeysSpaceAndClickPress) {
    TDialog* d = makeDialog();
    RecordingRadioButtons* r = new RecordingRadioButtons(
        TRect(2, 2, 20, 5),
        new TSItem("~O~ne", new TSItem("~T~wo", new TSItem(cp866("~Т~ри"), nullptr))));
    TInputLine* elsewhere = new TInputLine(TRect(2, 6, 10, 7), 5);
    d->insert(r);
    d->insert(elsewhere);
    elsewhere->select();

    EXPECT_TRUE(press(d, kbAltT));  // Alt works from anywhere in the dialog and focuses it
    EXPECT_EQ(valueOf(r), 1);
    EXPECT_EQ(d->current, r);
    EXPECT_EQ(r->pressed, (std::vector<int>{1}));

    // This is the Cyrillic "о", which only looks like the Latin hot letter of the first item, so
    // the value stays at 1.
    type(d, "о");  // a plain letter works while the cluster is focused, Cyrillic too
    EXPECT_EQ(valueOf(r), 1);
    // A small Cyrillic "т" matches the capital one of the third item, so case is ignored outside
    // ASCII too, and the Latin "T" of the second item isn't taken for it.
    type(d, "т");
    EXPECT_EQ(valueOf(r), 2);
    type(d, "O");
    EXPECT_EQ(valueOf(r), 0);

    // Item 0 is already chosen. Space must still report a press, though the value doesn't change.
    r->pressed.clear();
    EXPECT_TRUE(send(d, charEvent(' ')));
    EXPECT_EQ(r->pressed, (std::vector<int>{0}));

    EXPECT_TRUE(click(d, r, TPoint{3, 2}));
    EXPECT_EQ(valueOf(r), 2);
    EXPECT_EQ(r->pressed.back(), 2);
}

TEST_F(Cluster, PlainLettersOfAnUnfocusedClusterAreLeftToTheFocusedView) {
    TDialog* d = makeDialog();
    TRadioButtons* r =
        new TRadioButtons(TRect(2, 2, 20, 4), new TSItem("~O~ne", new TSItem("~T~wo", nullptr)));
    TInputLine* line = new TInputLine(TRect(2, 6, 10, 7), 5);
    d->insert(r);
    d->insert(line);
    line->select();
    // Had the cluster taken the letter, its value would be 1 and the input line would be empty.
    type(d, "t");
    EXPECT_EQ(valueOf(r), 0);
    EXPECT_STREQ(line->data, "t");
}

TEST_F(Cluster, CheckBoxesToggleBitsAndIgnoreOtherKeys) {
    TDialog* d = makeDialog();
    TCheckBoxes* c = new TCheckBoxes(
        TRect(2, 2, 20, 5), new TSItem("~A~", new TSItem("~B~", new TSItem("~C~", nullptr))));
    d->insert(c);
    c->select();
    send(d, charEvent(' '));
    EXPECT_EQ(valueOf(c), 0x1);
    press(d, kbDown);
    EXPECT_EQ(valueOf(c), 0x1);  // moving does not change a check box
    send(d, charEvent(' '));
    EXPECT_EQ(valueOf(c), 0x3);
    // Alt and a letter toggles that item's bit: C turns 0x3 into 0x7, then A turns it into 0x6.
    press(d, kbAltC);
    EXPECT_EQ(valueOf(c), 0x7);
    press(d, kbAltA);
    EXPECT_EQ(valueOf(c), 0x6);
    // Row 1 is item B, so bit 1 is cleared: 0x6 becomes 0x4.
    click(d, c, TPoint{1, 1});
    EXPECT_EQ(valueOf(c), 0x4);

    // Keys that belong to no item must come back unhandled, so that other views can still use
    // them.
    EXPECT_FALSE(press(d, kbF2));
    EXPECT_FALSE(send(d, charEvent('z')));
    EXPECT_EQ(valueOf(c), 0x4);
}

TEST_F(Cluster, DisabledItemsAreSkippedAndDrawnDisabled) {
    TDialog* d = makeDialog();
    TRadioButtons* r = new TRadioButtons(
        TRect(2, 2, 20, 5), new TSItem("~a~", new TSItem("~b~", new TSItem("~c~", nullptr))));
    d->insert(r);
    r->select();
    // The first argument is a mask of items, not an index: 0x2 is the item at index 1.
    r->setButtonState(0x2, False);
    EXPECT_FALSE(r->buttonState(1));
    d->drawView();
    EXPECT_EQ(attrOf(r, 5, 1), grayDialog::clusterDisabled);
    // Down from item 0 passes over the disabled item 1 and lands on 2. Its hot key below must do
    // nothing either.
    press(d, kbDown);
    EXPECT_EQ(valueOf(r), 2);
    press(d, kbAltB);
    EXPECT_EQ(valueOf(r), 2);

    r->setButtonState(0x7, False);  // nothing left to choose: the cluster cannot be selected
    EXPECT_EQ(r->options & ofSelectable, 0);
}

TEST_F(Cluster, DataRecordIsOneWordAndSetsTheRadioCursor) {
    TDialog* d = makeDialog();
    TRadioButtons* r = new TRadioButtons(
        TRect(2, 2, 30, 5),
        new TSItem("~П~родолжить",
                   new TSItem("~П~рервать", new TSItem("~А~варийный выход", nullptr))));
    TCheckBoxes* c = new TCheckBoxes(TRect(2, 6, 30, 7), new TSItem("x", nullptr));
    d->insert(r);
    d->insert(c);
    EXPECT_EQ(d->dataSize(), 4);
    // The dialog's record holds the words one after another: the radio buttons' first, then the
    // check box's.
    ushort rec[2] = {1, 1};
    d->setData(rec);
    // setData moves the cursor item along with the value. If it stayed at 0, the Down key below
    // would choose item 1 and not 2.
    EXPECT_EQ(r->sel, 1);
    r->select();
    press(d, kbDown);
    ushort out[2] = {0, 0};
    d->getData(out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 1);
}

TEST_F(Cluster, ClusterOfNoHeightStillAnswersKeysAndClicks) {
    TDialog* d = makeDialog();
    TRadioButtons* r =
        new TRadioButtons(TRect(2, 2, 20, 2), new TSItem("a", new TSItem("b", nullptr)));
    d->insert(r);
    r->select();
    d->drawView();
    EXPECT_TRUE(press(d, kbDown));
    EXPECT_TRUE(press(d, kbRight));
    EXPECT_TRUE(press(d, kbLeft));
    click(d, r, TPoint{1, 0});
    // Which item ends up chosen doesn't matter here, only that the value is still a valid index.
    EXPECT_LT(valueOf(r), 2);
}

TEST_F(Cluster, StreamsItsItemsAndValue) {
    TDialog* d = makeDialog();
    TCheckBoxes* c =
        new TCheckBoxes(TRect(2, 2, 20, 4), new TSItem("~O~ne", new TSItem("~T~wo", nullptr)));
    d->insert(c);
    setValue(c, 2);
    // Both streams share this buffer: the reader picks up what the writer left in it.
    std::stringbuf buf;
    opstream out(&buf);
    out << static_cast<const TStreamable*>(c);
    ipstream in(&buf);
    TCheckBoxes* copy = nullptr;
    in >> copy;
    // The reader creates the object itself, so a null pointer here would mean that nothing was
    // rebuilt.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->value, 2);
    ASSERT_EQ(copy->strings->getCount(), 2);
    EXPECT_STREQ(static_cast<const char*>(copy->strings->at(1)), "~T~wo");
    // The copy was never inserted into a dialog, so no group owns it and the test has to destroy
    // it.
    TObject::destroy(copy);
}

}  // namespace
