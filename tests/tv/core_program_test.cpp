// The program: desktop and status line as drawn, status keys (also the invisible ones), the
// event loop with idle, putEvent and a wake-up from another thread, Alt+number window choice.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/pc.h"
#include "tv/tv.h"
#include "tv/tv_fixture.h"

namespace {

// Below 256, so that they can be disabled.
constexpr ushort cmFirst = 200, cmSecret = 201, cmPosted = 202;

// An application whose status line has a shown item and an invisible one, and which counts
// its idle calls and the commands it gets.
class CountingApp : public TApplication {
  public:
    CountingApp()
        : TProgInit(&CountingApp::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop) {}
    static TStatusLine* initStatusLine(TRect r) {
        r.a.y = r.b.y - 1;
        return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                      *new TStatusItem(cp866("~F2~ Первая"), kbF2, cmFirst) +
                                      *new TStatusItem(nullptr, kbF9, cmSecret) +
                                      *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit));
    }
    void idle() override {
        TApplication::idle();
        ++idles;
    }
    void handleEvent(TEvent& e) override {
        TApplication::handleEvent(e);
        if (e.what == evCommand && e.message.command >= cmFirst && e.message.command <= cmPosted) {
            commands.push_back(e.message.command);
            clearEvent(e);
        }
    }
    std::atomic<int> idles{0};
    std::vector<ushort> commands;
};

class Program : public TvAppTest {
  protected:
    TApplication* makeApp() override { return new CountingApp; }
    CountingApp& counting() { return static_cast<CountingApp&>(app()); }
};

TEST_F(Program, DesktopIsTheShadePatternInTheBackgroundColour) {
    for (int y : {1, 12, 23}) {
        EXPECT_EQ(charAt(0, y), 0xB0);
        EXPECT_EQ(attrAt(79, y), 0x71);
    }
    // The empty menu bar on top, the status line at the bottom.
    EXPECT_EQ(attrAt(0, 0), 0x70);
    EXPECT_EQ(text(0), std::string(80, ' '));
}

TEST_F(Program, StatusLineShowsItemsWithTheirKeysHighlighted) {
    EXPECT_EQ(text(24, 0, 23), " F2 Первая  Alt-X Exit ");
    EXPECT_EQ(attrAt(0, 24), 0x70);
    EXPECT_EQ(attrAt(1, 24), 0x74);  // "F2" in the shortcut colour
    EXPECT_EQ(attrAt(2, 24), 0x74);
    EXPECT_EQ(attrAt(4, 24), 0x70);
    EXPECT_EQ(attrAt(12, 24), 0x74);  // "Alt-X"
}

TEST_F(Program, StatusKeysGiveTheirCommandsAndInvisibleItemsOnlyBindKeys) {
    input().injectKey(kbF2);
    input().injectKey(kbF9);
    runUntilIdle();
    EXPECT_EQ(counting().commands, (std::vector<ushort>{cmFirst, cmSecret}));
    EXPECT_FALSE(shows("F9"));
}

TEST_F(Program, ClickOnAStatusItemGivesItsCommand) {
    input().injectMouse(evMouseDown, TPoint{3, 24}, mbLeftButton);
    input().injectMouse(evMouseUp, TPoint{3, 24}, 0);
    runUntilIdle();
    EXPECT_EQ(counting().commands, (std::vector<ushort>{cmFirst}));
}

TEST_F(Program, DisabledCommandShowsDimAndDoesNothing) {
    TView::disableCommand(cmFirst);
    runUntilIdle();  // idle tells the views that the command set changed
    EXPECT_EQ(attrAt(5, 24), 0x78);
    input().injectKey(kbF2);
    runUntilIdle();
    EXPECT_TRUE(counting().commands.empty());
    TView::enableCommand(cmFirst);
}

TEST_F(Program, RunEndsOnQuitAndCallsIdleWhileWaiting) {
    TEvent posted{};
    posted.what = evCommand;
    posted.message.command = cmPosted;
    app().putEvent(posted);
    EXPECT_TRUE(TProgram::eventPending());
    input().injectKey(kbAltX);
    app().run();
    EXPECT_EQ(counting().commands, (std::vector<ushort>{cmPosted}));
    EXPECT_FALSE(TProgram::eventPending());
}

TEST_F(Program, AnIdleLoopWaitsQuietlyAndWakeUpEndsTheWaitAtOnce) {
    allowInputToRunOut();
    input().setStarvedHandler(nullptr);
    runUntilIdle();  // the first idle has news to draw (the command set changed)
    const unsigned long presentsBefore = TScreen::presentCount();
    const int idlesBefore = counting().idles;
    // Another thread (a serial receiver) wakes the loop five times; each time the loop must go
    // on at once, not after its time-out.
    using Clock = std::chrono::steady_clock;
    std::atomic<int> wakes{0};
    std::atomic<Clock::rep> wokenAt{0};
    std::thread other([&] {
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60 + 7 * i));
            wokenAt = Clock::now().time_since_epoch().count();
            ++wakes;
            TProgram::wakeUp();
        }
    });
    Clock::duration worst{};
    int seen = 0;
    const auto start = Clock::now();
    while (seen < 5 && Clock::now() - start < std::chrono::seconds(5)) {
        TEvent e;
        app().getEvent(e);
        if (wakes > seen) {
            ++seen;
            worst = std::max(worst, Clock::now() - Clock::time_point(Clock::duration(wokenAt)));
        }
    }
    other.join();
    EXPECT_EQ(seen, 5);
    EXPECT_LT(worst, std::chrono::milliseconds(eventWaitMs / 2));
    // Idle ran while waiting, a few times, not in a busy loop; nothing changed, nothing was
    // presented.
    const int idles = counting().idles - idlesBefore;
    EXPECT_GE(idles, 5);
    EXPECT_LE(idles, 400 / eventWaitMs + 15);
    EXPECT_EQ(TScreen::presentCount(), presentsBefore);
}

TEST_F(Program, AltNumberSelectsTheWindowOfThatNumber) {
    auto* one = new TWindow(TRect(0, 0, 30, 10), "One", 1);
    auto* two = new TWindow(TRect(5, 5, 35, 15), "Two", 2);
    TProgram::deskTop->insert(one);
    TProgram::deskTop->insert(two);
    EXPECT_EQ(TProgram::deskTop->current, two);
    input().injectKey(kbAlt1);
    runUntilIdle();
    EXPECT_EQ(TProgram::deskTop->current, one);
    EXPECT_EQ(TProgram::deskTop->first(), one);
    input().injectKey(kbF6);  // no status item: nothing
    runUntilIdle();
    EXPECT_EQ(TProgram::deskTop->current, one);
}

TEST_F(Program, KeyboardPollReadsTheSameInput) {
    input().injectText("a");
    input().injectKey(kbF3);
    input().injectText("ж");
    EXPECT_TRUE(kbhit());
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 0);  // an extended key: 0, then its scan code
    EXPECT_EQ(getch(), 0x3D);
    EXPECT_EQ(getch(), static_cast<uchar>(toCp866("ж")[0]));
    EXPECT_FALSE(kbhit());
}

TEST_F(Program, SuspendStopsPresentingAndResumeRedraws) {
    auto& backend = input();
    TScreen::flush();
    backend.present(TScreen::screenBuffer, TPoint{0, 0}, tv::CursorShape::hidden);
    app().suspend();
    EXPECT_TRUE(backend.suspended());
    const unsigned long before = backend.presentCount();
    TProgram::deskTop->insert(new TWindow(TRect(0, 0, 40, 8), "Hidden", wnNoNumber));
    TScreen::flush();
    EXPECT_EQ(backend.presentCount(), before);
    app().resume();
    TScreen::flush();
    EXPECT_FALSE(backend.suspended());
    EXPECT_GT(backend.presentCount(), before);
    auto cells = backend.presented();
    EXPECT_EQ(cells[1 * 80 + 17] & 0xFF, 'H');  // the title, centred on the window's top line
}

}  // namespace
