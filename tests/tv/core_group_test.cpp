// Groups: Z-order and what each view shows, shadows, focus and Tab order, data records,
// modal execution and its result.
#include <gtest/gtest.h>

#include <cstring>

#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/statictext.h"
#include "tv/tv_fixture.h"
#include "tv/window.h"

namespace {

// A selectable view that fills itself with one character and carries `bytes` of data.
class Field : public TView {
  public:
    Field(const TRect& r, char fill, ushort bytes = 0)
        : TView(r), fill_(fill), bytes_(bytes), data_(bytes, 0) {
        options |= ofSelectable;
    }
    void draw() override {
        TDrawBuffer b;
        b.moveChar(0, fill_, (state & sfFocused) ? 0x4F : 0x1F, static_cast<ushort>(size.x));
        writeLine(0, 0, static_cast<short>(size.x), static_cast<short>(size.y), b);
    }
    ushort dataSize() override { return bytes_; }
    void getData(void* rec) override { std::memcpy(rec, data_.data(), bytes_); }
    void setData(void* rec) override { std::memcpy(data_.data(), rec, bytes_); }

    char fill_;
    ushort bytes_;
    std::string data_;
};

class Group : public TvAppTest {
  protected:
    TGroup* desk() { return TProgram::deskTop; }
};

TEST_F(Group, FrontViewsCoverTheOnesBehindAndHidingUncovers) {
    auto* back = new Field(TRect(0, 0, 10, 3), 'b');
    auto* front = new Field(TRect(5, 1, 15, 2), 'f');
    desk()->insert(back);
    desk()->insert(front);
    // The desktop starts on row 1 of the screen.
    EXPECT_EQ(text(2, 0, 16), "bbbbbffffffffff░");
    back->drawView();  // drawing the view behind leaves the front one alone
    EXPECT_EQ(text(2, 0, 16), "bbbbbffffffffff░");
    front->hide();
    EXPECT_EQ(text(2, 0, 16), "bbbbbbbbbb░░░░░░");
    back->makeFirst();
    front->show();
    EXPECT_EQ(text(2, 0, 16), "bbbbbbbbbbfffff░");
}

TEST_F(Group, ShadowDarkensWhatIsBehindButKeepsTheCharacters) {
    auto* w = new TWindow(TRect(10, 5, 30, 10), "W", wnNoNumber);
    desk()->insert(w);
    // Right of the window two columns, below it one row, both shifted by the shadow's size.
    const int right = 30, bottom = 10 + 1;  // desktop row 10 is screen row 11
    EXPECT_EQ(attrAt(right, 7), TView::shadowAttr);
    EXPECT_EQ(attrAt(right + 1, 7), TView::shadowAttr);
    EXPECT_EQ(charAt(right, 7), 0xB0);  // the background's pattern stays
    EXPECT_EQ(attrAt(right + 2, 7), 0x71);
    EXPECT_EQ(attrAt(12, bottom), TView::shadowAttr);
    EXPECT_EQ(attrAt(11, bottom), 0x71);  // the shadow starts two columns in
    EXPECT_EQ(attrAt(right, 6), 0x71);    // and one row down
}

TEST_F(Group, TabFollowsTheOrderOfInsertionAndSkipsDisabledViews) {
    auto* d = new TDialog(TRect(0, 0, 40, 12), "D");
    auto* a = new Field(TRect(2, 2, 10, 3), 'a');
    auto* b = new Field(TRect(2, 4, 10, 5), 'b');
    auto* c = new Field(TRect(2, 6, 10, 7), 'c');
    d->insert(a);
    d->insert(b);
    d->insert(c);
    desk()->insert(d);
    // The frame is at the back, so the view in front (the last inserted) has the focus.
    EXPECT_EQ(d->current, c);
    EXPECT_TRUE(c->getState(sfFocused));
    d->selectNext(False);
    EXPECT_EQ(d->current, a);
    EXPECT_TRUE(a->getState(sfFocused));
    EXPECT_FALSE(c->getState(sfFocused));
    d->selectNext(False);
    EXPECT_EQ(d->current, b);
    b->setState(sfDisabled, True);
    d->selectNext(True);
    EXPECT_EQ(d->current, a);
    input().injectKey(kbTab);
    runUntilIdle();
    EXPECT_EQ(d->current, c);  // b is disabled
    input().injectKey(kbShiftTab, kbLeftShift);
    runUntilIdle();
    EXPECT_EQ(d->current, a);
    EXPECT_FALSE(c->getState(sfFocused));
}

TEST_F(Group, WithATextFirstTheLastViewIsFocusedUntilSelectNextMovesOn) {
    // Texts first, then two fields, then buttons: the focus starts on the view inserted last,
    // and one selectNext(False) moves it to the first field.
    auto* d = new TDialog(TRect(0, 0, 40, 12), "D");
    d->insert(new TStaticText(TRect(2, 2, 10, 3), "Base:"));
    auto* first = new Field(TRect(12, 2, 19, 3), '1');
    auto* second = new Field(TRect(12, 3, 19, 4), '2');
    d->insert(first);
    d->insert(second);
    auto* cancel = new TButton(TRect(14, 5, 24, 7), "Cancel", cmCancel, bfNormal);
    auto* ok = new TButton(TRect(2, 5, 12, 7), "OK", cmOK, bfDefault);
    d->insert(cancel);
    d->insert(ok);
    EXPECT_EQ(d->current, ok);
    d->selectNext(False);
    EXPECT_EQ(d->current, first);
    TObject::destroy(d);
}

TEST_F(Group, DataRecordIsEachViewsDataInInsertionOrderWithoutPadding) {
    auto* d = new TDialog(TRect(0, 0, 40, 12), "D");
    auto* two = new Field(TRect(2, 2, 10, 3), 'a', 2);
    auto* none = new TStaticText(TRect(2, 3, 10, 4), "text");
    auto* five = new Field(TRect(2, 4, 10, 5), 'b', 5);
    auto* one = new Field(TRect(2, 6, 10, 7), 'c', 1);
    d->insert(two);
    d->insert(none);
    d->insert(five);
    d->insert(one);
    EXPECT_EQ(d->dataSize(), 8);
    const char in[8] = {'A', 'B', 'c', 'd', 'e', 'f', 'g', 'Z'};
    d->setData(const_cast<char*>(in));
    EXPECT_EQ(two->data_, "AB");
    EXPECT_EQ(five->data_, "cdefg");
    EXPECT_EQ(one->data_, "Z");
    five->data_ = "12345";
    char out[8];
    d->getData(out);
    EXPECT_EQ(std::string(out, 8), "AB12345Z");
    TObject::destroy(d);
}

TEST_F(Group, ExecViewRunsUntilTheDialogEndsAndRestoresTheFocus) {
    auto* w = new TWindow(TRect(0, 0, 30, 10), "W", 1);
    desk()->insert(w);
    ASSERT_EQ(desk()->current, w);
    auto* d = new TDialog(TRect(5, 5, 35, 15), "D");
    d->insert(new TButton(TRect(2, 2, 12, 4), "~Y~es", cmYes, bfNormal));
    input().injectKey(kbAltY);
    EXPECT_EQ(desk()->execView(d), cmYes);
    EXPECT_EQ(d->owner, nullptr);  // removed again
    EXPECT_FALSE(d->getState(sfModal));
    EXPECT_EQ(desk()->current, w);
    TObject::destroy(d);
}

TEST_F(Group, InvalidResultKeepsTheModalLoopRunning) {
    class Picky : public TDialog {
      public:
        Picky() : TWindowInit(&TDialog::initFrame), TDialog(TRect(0, 0, 30, 8), "P") {}
        Boolean valid(ushort command) override {
            ++asked;
            return command != cmOK || asked > 1;
        }
        int asked = 0;
    };
    auto* d = new Picky;
    TEvent ok{};
    ok.what = evCommand;
    ok.message.command = cmOK;
    input().inject(ok);
    input().inject(ok);
    EXPECT_EQ(desk()->execView(d), cmOK);
    EXPECT_EQ(d->asked, 2);
    TObject::destroy(d);
}

TEST_F(Group, MessageReturnsTheViewThatTookIt) {
    class Taker : public TView {
      public:
        Taker() : TView(TRect(0, 0, 1, 1)) { eventMask |= evBroadcast; }
        void handleEvent(TEvent& e) override {
            if (e.what == evBroadcast && e.message.command == 300) clearEvent(e);
        }
    };
    auto* taker = new Taker;
    desk()->insert(taker);
    EXPECT_EQ(message(desk(), evBroadcast, 300, nullptr), taker);
    EXPECT_EQ(message(desk(), evBroadcast, 301, nullptr), nullptr);
    EXPECT_EQ(message(nullptr, evBroadcast, 300, nullptr), nullptr);
}

TEST_F(Group, DestroyRemovesAndFreesEveryView) {
    auto* d = new TDialog(TRect(0, 0, 30, 8), "D");
    d->insert(new Field(TRect(1, 1, 5, 2), 'x'));
    desk()->insert(d);
    EXPECT_TRUE(shows("xxxx"));
    TObject::destroy(d);
    EXPECT_FALSE(shows("xxxx"));
    EXPECT_EQ(desk()->current, nullptr);
}

}  // namespace
