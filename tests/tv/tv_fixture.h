// A framework application on a headless 80x25 screen: a test injects keys and mouse events,
// lets the program handle them as its event loop would, and reads the screen back as cells.
//
//   class MyTest : public TvAppTest {};
//   TEST_F(MyTest, ...) {
//       input().injectKey(kbAltF);
//       runUntilIdle();
//       EXPECT_TRUE(shows("Файл"));
//   }
//
// A modal loop (execView, run) that waits for input when the test has injected none would wait
// forever; instead the test fails and the loop is ended with Esc (allowInputToRunOut() makes
// that the expected way to end it).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "text/cp866.h"
#include "tv/backends/headless_backend.h"
#include "tv/eventqueue.h"
#include "tv/program.h"
#include "tv/screen.h"

class TvAppTest : public ::testing::Test {
  protected:
    void SetUp() override { startApp(); }
    void TearDown() override { stopApp(); }

    // The application the test runs; a test class makes its own by overriding it.
    virtual TApplication* makeApp() { return new TApplication(); }

    void startApp() {
        auto backend = std::make_unique<tv::HeadlessBackend>();
        backend_ = backend.get();
        TScreen::setBackend(std::move(backend));
        backend_->setStarvedHandler([this] { onStarved(); });
        app_ = makeApp();
        app_->redraw();
    }
    void stopApp() {
        if (app_ != nullptr) {
            TObject::destroy(app_);
            app_ = nullptr;
        }
        TScreen::shutdown();
        backend_ = nullptr;
    }

    tv::HeadlessBackend& input() { return *backend_; }
    TApplication& app() { return *app_; }

    // Handles every queued event the way the event loop does (the status line first), then
    // lets the program be idle once.
    void runUntilIdle() {
        for (int guard = 0; guard < 100000; ++guard) {
            if (!TEventQueue::eventWaiting() && !TProgram::eventPending()) break;
            TEvent e;
            app_->getEvent(e);
            if (e.what != evNothing) app_->handleEvent(e);
        }
        app_->idle();
        TScreen::flush();
    }

    // Input running out while a modal view waits is then the way the test ends it.
    void allowInputToRunOut() { inputMayRunOut_ = true; }
    int starvations() const { return starvations_; }

    // The screen.
    static TScreenCell cell(int x, int y) {
        return TScreen::screenBuffer[y * TScreen::screenWidth + x];
    }
    static uchar charAt(int x, int y) { return static_cast<uchar>(cell(x, y) & 0xFF); }
    static uchar attrAt(int x, int y) { return static_cast<uchar>(cell(x, y) >> 8); }
    // A row, or part of it, as UTF-8.
    static std::string text(int y, int x = 0, int width = -1) {
        if (width < 0) width = TScreen::screenWidth - x;
        std::string cp;
        for (int i = 0; i < width; ++i) cp += static_cast<char>(charAt(x + i, y));
        return cp866ToUtf8(cp);
    }
    // Where the text (UTF-8) first shows, or (-1,-1).
    static TPoint find(const std::string& utf8) {
        const std::string cp = toCp866(utf8);
        for (int y = 0; y < TScreen::screenHeight; ++y) {
            std::string row;
            for (int x = 0; x < TScreen::screenWidth; ++x) row += static_cast<char>(charAt(x, y));
            size_t at = row.find(cp);
            if (at != std::string::npos) return TPoint{static_cast<int>(at), y};
        }
        return TPoint{-1, -1};
    }
    static bool shows(const std::string& utf8) { return find(utf8).x >= 0; }

  private:
    void onStarved() {
        ++starvations_;
        if (!inputMayRunOut_)
            ADD_FAILURE() << "the program waited for input that the test did not give";
        // Esc closes menus and cancels dialogs; a program's own loop ends with Alt-X.
        backend_->injectKey(starvations_ % 8 == 0 ? kbAltX : kbEsc);
    }

    tv::HeadlessBackend* backend_ = nullptr;
    TApplication* app_ = nullptr;
    bool inputMayRunOut_ = false;
    int starvations_ = 0;
};
