// A screen without a terminal, for tests: what the program presented is kept as cells, and input
// is what the test injects (from any thread), translated as the terminal translates it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "tv/screen.h"

namespace tv {

class HeadlessBackend final : public ScreenBackend {
  public:
    explicit HeadlessBackend(TPoint size = TPoint{80, 25});

    TPoint size() const override { return size_; }
    void present(const TScreenCell* cells, TPoint cursor, CursorShape shape) override;
    bool pollEvent(TEvent& event) override;
    void waitForInput(int timeoutMs) override;
    void wake() override;
    void suspend() override;
    void resume() override;

    // Input.
    void inject(const TEvent& event);
    // A key by its code (kbEnter, kbAltX, ...), with the shift state the terminal would report.
    void injectKey(ushort keyCode, ushort shiftState = 0);
    // Text typed on the keyboard (UTF-8; Cyrillic arrives as CP866).
    void injectText(std::string_view utf8);
    // Alt held with a typed character (Alt+x, Alt+Ф).
    void injectAltChar(char32_t u);
    void injectMouse(ushort what, TPoint where, uchar buttons);
    // A press and release of the left button at a screen position.
    void injectClick(TPoint where);
    size_t pendingInput() const;

    // Called (on the waiting thread) whenever the program waits for input and none is queued,
    // before the wait; tests use it to end a loop that would otherwise wait forever.
    void setStarvedHandler(std::function<void()> handler);

    // The last presentation.
    std::vector<TScreenCell> presented() const;
    TPoint presentedCursor() const;
    CursorShape presentedCursorShape() const;
    unsigned long presentCount() const;
    bool suspended() const;

  private:
    const TPoint size_;
    mutable std::mutex mutex_;
    std::condition_variable inputArrived_;
    std::deque<TEvent> input_;
    bool woken_ = false;
    std::function<void()> starved_;
    std::vector<TScreenCell> presented_;
    TPoint cursor_{0, 0};
    CursorShape shape_ = CursorShape::hidden;
    unsigned long presents_ = 0;
    bool suspended_ = false;
};

}  // namespace tv
