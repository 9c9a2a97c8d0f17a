/*
 * Tests the history button beside an input line, from recording a text to taking an old one back.
 * The fixture places a line, its THistory and a second line in one dialog; the second line exists
 * to take the focus away. Opening the list runs a modal window inside the key press or click, so
 * the input meant for that window has to be queued before it. The string store is shared by id,
 * and the fixture sets it up and clears it away around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tv/controls_fixture.h"
#include "tv/history.h"
#include "tv/historylist.h"
#include "tv/historywindow.h"
#include "tv/inputline.h"

namespace {

constexpr ushort kListId = 42;

class History : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        initHistory();
        dialog = makeDialog(TRect(0, 0, 50, 16));
        line = new TInputLine(TRect(3, 3, 23, 4), 30);
        dialog->insert(line);
        history = new THistory(TRect(23, 3, 26, 4), line, kListId);
        dialog->insert(history);
        other = new TInputLine(TRect(3, 10, 23, 11), 30);
        dialog->insert(other);
        line->select();
    }
    void TearDown() override {
        ControlsTest::TearDown();
        doneHistory();
    }
    void setLine(const char* text) {
        // As large as the line's own buffer, so setData has a full record to read. The zero fill
        // and the reduced count keep the text terminated.
        char buf[30] = {};
        std::strncpy(buf, text, sizeof buf - 1);
        line->setData(buf);
    }

    TDialog* dialog = nullptr;
    TInputLine* line = nullptr;
    TInputLine* other = nullptr;
    THistory* history = nullptr;
};

TEST_F(History, DrawsItsButtonInTheHistoryColours) {
    dialog->drawView();
    EXPECT_EQ(charOf(history, 0, 0), 0xDE);
    EXPECT_EQ(charOf(history, 1, 0), 0x19);
    EXPECT_EQ(charOf(history, 2, 0), 0xDD);
    EXPECT_EQ(attrOf(history, 0, 0), grayDialog::historySides);
    EXPECT_EQ(attrOf(history, 1, 0), grayDialog::historyArrow);
    EXPECT_EQ(attrOf(history, 2, 0), grayDialog::historySides);
}

TEST_F(History, LineIsRecordedWhenItLosesTheFocusOrOnRequest) {
    setLine("first");
    // Losing the focus is the first way to record; the broadcast further down is the second and
    // works while the line keeps its focus.
    other->select();
    EXPECT_EQ(historyCount(kListId), 1);
    EXPECT_STREQ(historyStr(kListId, 0), "first");

    line->select();
    setLine("second");
    message(dialog, evBroadcast, cmRecordHistory, nullptr);
    EXPECT_EQ(historyCount(kListId), 2);
    EXPECT_STREQ(historyStr(kListId, 1), "second");
}

TEST_F(History, DownArrowOpensTheListAndEnterTakesTheChosenEntry) {
    historyAdd(kListId, "older");
    historyAdd(kListId, "newer");
    // Stored under another id, so it must not turn up in the list or in the count.
    historyAdd(kListId + 1, "another list");
    setLine("typed");
    // The list opens with the line's own text, just recorded, focused at its end.
    backend_->injectKey(kbUp);
    backend_->injectKey(kbEnter);
    // Recording "typed" makes the order older, newer, typed with the focus on index 2; Up moves to
    // index 1, and Enter takes "newer". The call returns after the list has closed.
    EXPECT_TRUE(press(dialog, kbDown));
    EXPECT_STREQ(line->data, "newer");
    EXPECT_EQ(line->selEnd, 5);  // the new text is selected, ready to be typed over
    EXPECT_EQ(historyCount(kListId), 3);
    EXPECT_STREQ(historyStr(kListId, 2), "typed");
}

TEST_F(History, EscLeavesTheLineAsItWas) {
    historyAdd(kListId, "older");
    setLine("typed");
    backend_->injectKey(kbUp);
    backend_->injectKey(kbEsc);
    press(dialog, kbDown);
    EXPECT_STREQ(line->data, "typed");
}

TEST_F(History, ClickOnTheButtonOpensTheListForItsLine) {
    historyAdd(kListId, "only");
    other->select();
    // The list opens over the line; a double click on its entry chooses it.
    TPoint entry = line->makeGlobal(TPoint{2, 0});
    for (int i = 0; i < 2; ++i) {
        backend_->injectMouse(evMouseDown, entry, mbLeftButton);
        backend_->injectMouse(evMouseUp, entry, 0);
    }
    // The click also brings the focus back from the other line, as the check of current shows.
    click(dialog, history, TPoint{1, 0});
    EXPECT_EQ(dialog->current, line);
    EXPECT_STREQ(line->data, "only");
}

TEST_F(History, DownArrowOfAnotherViewDoesNotOpenIt) {
    other->select();
    // The key stays unhandled, and nothing is recorded either.
    EXPECT_FALSE(press(dialog, kbDown));
    EXPECT_EQ(historyCount(kListId), 0);
}

TEST_F(History, WindowListsTheEntriesOldestFirstBelowTheLine) {
    historyAdd(kListId, "one");
    historyAdd(kListId, "two");
    historyAdd(kListId, "three");
    // The window is never inserted into a group, so the test destroys it itself.
    THistoryWindow* w = history->initHistoryWindow(TRect(2, 2, 30, 10));
    THistoryViewer* viewer = dynamic_cast<THistoryViewer*>(w->viewer);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->range, 3);
    // The last entry is focused, which is why getSelection gives "three". The width of 5 is the
    // length of that longest entry.
    EXPECT_EQ(viewer->focused, 2);
    EXPECT_EQ(viewer->historyWidth(), 5);
    char text[8];
    viewer->getText(text, 0, 7);
    EXPECT_STREQ(text, "one");
    w->getSelection(text, 7);
    EXPECT_STREQ(text, "three");
    TObject::destroy(w);
}

}  // namespace
