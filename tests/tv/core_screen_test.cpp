// The screen layer: drawing done outside the event loop reaches the display by itself, throttled;
// nothing is presented while nothing changes; views stream themselves out and back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "tv/tv.h"
#include "tv/tv_fixture.h"

namespace {

using namespace std::chrono_literals;

class Screen : public TvAppTest {
  protected:
    // Waits until the display shows `c` at (x, y); false after the deadline.
    bool presentedSoon(int x, int y, uchar c, std::chrono::milliseconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            if ((input().presented()[y * 80 + x] & 0xFF) == c) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
};

TEST_F(Screen, DrawingOutsideTheLoopIsPresentedWithoutAFlush) {
    auto* text = new TStaticText(TRect(0, 0, 10, 1), "busy");
    TProgram::deskTop->insert(text);  // a long operation draws; no event loop runs
    EXPECT_TRUE(presentedSoon(0, 1, 'b', 10s));
}

TEST_F(Screen, RapidDrawingIsPresentedAtAFrameRateNotPerWrite) {
    TScreen::setFrameInterval(20);
    auto* p = new TParamText(TRect(0, 0, 20, 1));
    TProgram::deskTop->insert(p);
    TScreen::flush();
    const unsigned long before = input().presentCount();
    // Writes for at least 200 ms, and on until the screen has kept up a few times with many
    // writes in between however slowly a loaded host runs the two threads.
    const auto start = std::chrono::steady_clock::now();
    const auto giveUp = start + 30s;
    int writes = 0;
    unsigned long presents = 0;
    auto elapsed = 0ms;
    do {
        p->setText("%d", writes++);
        presents = input().presentCount() - before;
        elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    } while ((elapsed < 200ms || writes <= 1000 || presents < 3) &&
             std::chrono::steady_clock::now() < giveUp);
    EXPECT_GT(writes, 1000);
    EXPECT_GE(presents, 3u);  // it kept up
    // At most one per frame (a frame may have begun before the first write and one after the
    // last look).
    EXPECT_LE(presents, static_cast<unsigned long>(elapsed / 20ms) + 3);
    // The last state arrives too.
    char last[16];
    std::snprintf(last, sizeof last, "%d", writes - 1);
    EXPECT_TRUE(presentedSoon(static_cast<int>(std::strlen(last)) - 1, 1,
                              static_cast<uchar>(last[std::strlen(last) - 1]), 10s));
    TScreen::setFrameInterval(16);
}

TEST_F(Screen, NothingIsPresentedWhileNothingChanges) {
    runUntilIdle();
    std::this_thread::sleep_for(50ms);
    const unsigned long before = input().presentCount();
    for (int i = 0; i < 20; ++i) {
        app().idle();
        TScreen::flush();
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(input().presentCount(), before);
    // The same cells drawn again still count as a change. The presenter thread may show a
    // part of the redraw before the flush shows the rest, so at least one presentation.
    TProgram::deskTop->redraw();
    TScreen::flush();
    EXPECT_GT(input().presentCount(), before);
}

TEST_F(Screen, CursorOfTheFocusedViewIsShown) {
    class Editor : public TView {
      public:
        Editor() : TView(TRect(5, 5, 20, 6)) {
            options |= ofSelectable;
            showCursor();
            setCursor(3, 0);
        }
    };
    auto* d = new TDialog(TRect(0, 0, 30, 10), "D");
    auto* e = new Editor;
    d->insert(e);
    TProgram::deskTop->insert(d);
    TScreen::flush();
    EXPECT_EQ(input().presentedCursorShape(), tv::CursorShape::underline);
    EXPECT_EQ(input().presentedCursor(), (TPoint{8, 6}));
    e->blockCursor();
    TScreen::flush();
    EXPECT_EQ(input().presentedCursorShape(), tv::CursorShape::block);
    e->hideCursor();
    TScreen::flush();
    EXPECT_EQ(input().presentedCursorShape(), tv::CursorShape::hidden);
}

TEST_F(Screen, DialogStreamsOutAndBackWithItsControls) {
    auto* d = new TDialog(TRect(2, 3, 42, 13), "Streamed");
    auto* b = new TButton(TRect(2, 6, 12, 8), "~O~K", cmOK, bfDefault);
    d->insert(new TStaticText(TRect(2, 2, 30, 3), "Some text"));
    d->insert(b);
    d->insert(new TLabel(TRect(2, 4, 12, 5), "~G~o", b));
    std::stringbuf buf;
    {
        opstream os(&buf);
        os << static_cast<const TStreamable*>(d);
        EXPECT_TRUE(os.good());
    }
    TObject::destroy(d);
    ipstream is(&buf);
    TDialog* copy = nullptr;
    is >> copy;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getBounds(), TRect(2, 3, 42, 13));
    EXPECT_STREQ(copy->title, "Streamed");
    ASSERT_NE(copy->frame, nullptr);
    TProgram::deskTop->insert(copy);
    EXPECT_TRUE(shows("Some text"));
    EXPECT_TRUE(shows("Streamed"));
    // The label still leads to the button.
    auto* label = dynamic_cast<TLabel*>(copy->first());
    ASSERT_NE(label, nullptr);
    auto* button = dynamic_cast<TButton*>(label->link);
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->title, "~O~K");
    EXPECT_EQ(button->command, cmOK);
    input().injectKey(kbEnter);
    EXPECT_EQ(TProgram::deskTop->execView(copy), cmOK);
    TObject::destroy(copy);
}

TEST_F(Screen, BrokenStreamGivesNoObject) {
    std::stringbuf buf(std::string("\x02\x05\x00\x00\x00TNone", 10));
    ipstream is(&buf);
    TStreamable* t = is.readObject();
    EXPECT_EQ(t, nullptr);
    EXPECT_TRUE(is.fail());
    std::stringbuf cut(std::string("\x02\x05\x00", 3));
    ipstream short_(&cut);
    EXPECT_EQ(short_.readObject(), nullptr);
}

}  // namespace
