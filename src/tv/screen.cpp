/*
 * Holds the cells and cursor that views change, and hands copies of them to the display backend. A
 * change sets the dirty flag and wakes a presenter thread, which shows it no sooner than one frame
 * interval after the last presentation; flush shows it at once from the calling thread. Both go
 * through presentNow, where presentMutex is taken before bufferMutex. Installing a backend sizes
 * the cells and starts the thread; shutdown stops the thread before it drops the backend.
 */
#include "tv/screen.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

ushort TScreen::screenWidth = 80;
ushort TScreen::screenHeight = 25;
TScreenCell* TScreen::screenBuffer = nullptr;

namespace {

using Clock = std::chrono::steady_clock;

struct ScreenState {
    std::unique_ptr<tv::ScreenBackend> backend;
    std::vector<TScreenCell> cells;
    std::mutex bufferMutex;  // cells, cursor
    TPoint cursor{0, 0};
    tv::CursorShape shape = tv::CursorShape::hidden;
    std::atomic<bool> dirty{false};

    // Also held while the backend is installed, dropped, suspended or resumed, so none of these
    // can happen in the middle of a presentation.
    std::mutex presentMutex;  // one presentation at a time
    // A copy made under bufferMutex, so that views can go on drawing while the backend shows it.
    std::vector<TScreenCell> snapshot;
    std::atomic<unsigned long> presents{0};

    // The presenter thread: shows what was drawn outside the event loop, at most once a frame.
    std::thread presenter;
    // Guards stopPresenter, frameIntervalMs and lastPresent while the presenter runs.
    std::mutex signalMutex;
    std::condition_variable signal;
    bool stopPresenter = false;
    int frameIntervalMs = 16;
    Clock::time_point lastPresent{};
};

ScreenState& st() {
    static ScreenState s;
    return s;
}

void presentNow() {
    ScreenState& s = st();
    std::lock_guard<std::mutex> present(s.presentMutex);
    if (!s.backend) return;
    TPoint cursor;
    tv::CursorShape shape;
    {
        std::lock_guard<std::mutex> lock(s.bufferMutex);
        // The presenter thread and an explicit flush can both have seen the change; whoever
        // comes second finds it already shown.
        if (!s.dirty) return;
        // Cleared while the buffer is locked: a view that draws after the copy sets the flag again
        // and gets another presentation.
        s.dirty = false;
        s.snapshot = s.cells;
        cursor = s.cursor;
        shape = s.shape;
    }
    s.backend->present(s.snapshot.data(), cursor, shape);
    ++s.presents;
    std::lock_guard<std::mutex> lock(s.signalMutex);
    s.lastPresent = Clock::now();
}

void presenterLoop() {
    ScreenState& s = st();
    std::unique_lock<std::mutex> lock(s.signalMutex);
    for (;;) {
        s.signal.wait(lock, [&] { return s.stopPresenter || s.dirty.load(); });
        if (s.stopPresenter) return;
        // With a 16 ms interval and a last presentation at 100 ms, a change at 105 waits until
        // 116, while one at 130 is shown at once.
        const Clock::time_point due = s.lastPresent + std::chrono::milliseconds(s.frameIntervalMs);
        if (Clock::now() < due) {
            // Only a stop cuts this wait short; further changes join the same frame.
            s.signal.wait_until(lock, due, [&] { return s.stopPresenter; });
            if (s.stopPresenter) return;
        }
        // presentNow locks signalMutex itself, so holding it here would deadlock. A flush may
        // meanwhile have shown the change, hence the new test of dirty.
        lock.unlock();
        if (s.dirty) presentNow();
        lock.lock();
    }
}

void stopPresenter() {
    ScreenState& s = st();
    if (!s.presenter.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(s.signalMutex);
        // Set under the lock so that the presenter cannot miss it between testing its condition
        // and going to sleep.
        s.stopPresenter = true;
    }
    s.signal.notify_all();
    // A thread cannot join itself, so when the presenter is the one shutting down it is detached
    // instead.
    if (s.presenter.get_id() != std::this_thread::get_id())
        s.presenter.join();
    else
        s.presenter.detach();
}

void shutdownAtExit() {
    TScreen::shutdown();
}

}  // namespace

void TScreen::setBackend(std::unique_ptr<tv::ScreenBackend> backend) {
    // The old presenter must be gone before the cells are resized. A null backend therefore just
    // removes the current one.
    shutdown();
    ScreenState& s = st();
    if (!backend) return;
    static bool atExitRegistered = false;
    if (!atExitRegistered) {
        // Registered after st() has built its static state, so at exit it runs before that state
        // is destroyed; destroying a thread that is still joinable would terminate the program.
        std::atexit(shutdownAtExit);
        atExitRegistered = true;
    }
    TPoint sz = backend->size();
    {
        std::lock_guard<std::mutex> lock(s.bufferMutex);
        screenWidth = static_cast<ushort>(sz.x);
        screenHeight = static_cast<ushort>(sz.y);
        s.cells.assign(static_cast<size_t>(sz.x) * sz.y, 0x0720);
        // Taken again each time because assign may move the cells; pointers kept from an earlier
        // backend are then stale.
        screenBuffer = s.cells.data();
        s.cursor = TPoint{0, 0};
        s.shape = tv::CursorShape::hidden;
    }
    {
        std::lock_guard<std::mutex> lock(s.presentMutex);
        s.backend = std::move(backend);
    }
    s.stopPresenter = false;
    // Set before the thread starts, so its first wait ends at once and the blank screen is shown.
    s.dirty = true;
    s.presenter = std::thread(presenterLoop);
    noteChanged();
}

tv::ScreenBackend& TScreen::backend() {
    ScreenState& s = st();
    if (!s.backend) {
        std::unique_ptr<tv::ScreenBackend> terminal = tv::makeTerminalBackend();
        if (!terminal) {
            std::fprintf(stderr, "The terminal cannot be used (is TERM set?)\n");
            std::exit(1);
        }
        setBackend(std::move(terminal));
    }
    return *s.backend;
}

bool TScreen::hasBackend() {
    return st().backend != nullptr;
}

void TScreen::shutdown() {
    ScreenState& s = st();
    // Done before presentMutex is taken: the presenter may need that lock to finish, and joining
    // it while holding the lock would deadlock.
    stopPresenter();
    std::lock_guard<std::mutex> present(s.presentMutex);
    s.backend.reset();
}

void TScreen::setCursor(int x, int y, tv::CursorShape shape) {
    ScreenState& s = st();
    bool changed;
    {
        std::lock_guard<std::mutex> lock(s.bufferMutex);
        changed = s.cursor.x != x || s.cursor.y != y || s.shape != shape;
        s.cursor = TPoint{x, y};
        s.shape = shape;
    }
    if (changed) noteChanged();
}

void TScreen::hideCursor() {
    ScreenState& s = st();
    bool changed;
    {
        std::lock_guard<std::mutex> lock(s.bufferMutex);
        changed = s.shape != tv::CursorShape::hidden;
        s.shape = tv::CursorShape::hidden;
    }
    if (changed) noteChanged();
}

void TScreen::noteChanged() {
    ScreenState& s = st();
    // Only the step from clean to dirty signals. The flag is set outside signalMutex, so the lock
    // is taken before notifying; otherwise the signal could fall between the presenter's test and
    // its sleep.
    if (!s.dirty.exchange(true)) {
        std::lock_guard<std::mutex> lock(s.signalMutex);
        s.signal.notify_one();
    }
}

void TScreen::flush() {
    // Always through presentNow: it waits for a presentation the presenter thread has begun,
    // so what was drawn before the flush is on the terminal when it returns.
    presentNow();
}

void TScreen::invalidate() {
    noteChanged();
}

std::mutex& TScreen::bufferMutex() {
    return st().bufferMutex;
}

void TScreen::setFrameInterval(int milliseconds) {
    // A frame wait already under way keeps its old due time.
    std::lock_guard<std::mutex> lock(st().signalMutex);
    st().frameIntervalMs = milliseconds;
}

unsigned long TScreen::presentCount() {
    return st().presents;
}

void TScreen::suspend() {
    ScreenState& s = st();
    std::lock_guard<std::mutex> present(s.presentMutex);
    if (s.backend) s.backend->suspend();
}

void TScreen::resume() {
    ScreenState& s = st();
    {
        std::lock_guard<std::mutex> present(s.presentMutex);
        if (s.backend) s.backend->resume();
    }
    invalidate();
}

void TScreen::clearScreen() {
    ScreenState& s = st();
    {
        std::lock_guard<std::mutex> lock(s.bufferMutex);
        std::fill(s.cells.begin(), s.cells.end(), TScreenCell(0x0720));
    }
    noteChanged();
}
