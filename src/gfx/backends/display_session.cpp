/*
 * Runs the graphics display on a thread of its own and connects it to the keyboard poll.
 * startDisplay creates the thread and waits on a promise until the display has opened or failed;
 * stopDisplay sets the stop flag, wakes the thread and joins it. In between, noteScreenChanged
 * marks the picture dirty and the presenter loop turns that into frames. The key object must exist
 * before the thread starts and outlive it, because the presenter uses it throughout.
 */
#include "gfx/backends/display_session.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "gfx/backends/display_backend.h"
#include "gfx/backends/graph_keys.h"
#include "gfx/graph_state.h"
#include "platform/keyboard.h"

namespace gfx {

namespace {

using Clock = std::chrono::steady_clock;

struct Session {
    std::mutex mutex;  // guards stop and the sleep of the presenter
    std::condition_variable wake;
    bool stop = false;
    // The atomics are read and written without the mutex, from the presenter and from callers.
    std::atomic<bool> dirty{false};
    std::atomic<bool> wantsTexts{false};
    std::atomic<DisplayForm> active{DisplayForm::headless};
    std::atomic<TextCells> cells{TextCells::automatic};
    std::thread presenter;
    std::unique_ptr<GraphKeys> keys;
    bool exitHookInstalled = false;
};

Session& session() {
    static Session s;
    return s;
}

std::unique_ptr<DisplayBackend> openBackend(DisplayForm preference, GraphKeys& keys) {
    switch (preference) {
        case DisplayForm::window:
            return openWindowDisplay(false);
        case DisplayForm::automatic:
            if (auto window = openWindowDisplay(true)) return window;
            return openTerminalDisplay(DisplayForm::automatic, session().cells.load(), keys);
        default:
            return openTerminalDisplay(preference, session().cells.load(), keys);
    }
}

void present(Session& s, DisplayBackend& display) {
    // Cleared before the snapshot: a change arriving during the copy sets the flag again and gets
    // another frame, where clearing it afterwards would lose that change.
    s.dirty.store(false);
    const Picture picture = snapshotPicture();
    display.present(picture);
}

void runPresenter(Session& s, DisplayForm preference, std::promise<DisplayForm> opened) {
    std::unique_ptr<DisplayBackend> display = openBackend(preference, *s.keys);
    if (!display) {
        opened.set_value(DisplayForm::headless);
        return;
    }
    // Stored before the promise is fulfilled, so the answer is already valid when startDisplay
    // returns.
    s.wantsTexts.store(display->wantsTexts());
    opened.set_value(display->form());
    const auto interval = std::chrono::milliseconds(display->frameIntervalMs());
    // A window's events are pumped this often even when nothing is drawn.
    const auto pumpPeriod = std::chrono::milliseconds(15);
    // Set one interval back so that the first frame is due at once.
    Clock::time_point last = Clock::now() - interval;
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.stop) {
        const Clock::time_point now = Clock::now();
        const bool dirty = s.dirty.load();
        if (dirty && now >= last + interval) {
            // Drawing is done unlocked, so noteScreenChanged and stopDisplay need not wait for a
            // frame to finish.
            lock.unlock();
            present(s, *display);
            last = Clock::now();
            lock.lock();
            continue;
        }
        const Clock::time_point until =
            std::min(dirty ? last + interval : now + interval, now + pumpPeriod);
        // When a change is already known but its frame is not yet due, only a stop ends the wait
        // early; testing the flag then would return at once and spin.
        s.wake.wait_until(lock, until, [&] { return s.stop || (!dirty && s.dirty.load()); });
        lock.unlock();
        display->pumpInput(*s.keys);
        lock.lock();
    }
    lock.unlock();
    display->close();
}

void stopAtExit() {
    stopDisplay();
}

}  // namespace

bool startDisplay(DisplayForm preference, DisplayForm& opened) {
    Session& s = session();
    stopDisplay();
    opened = DisplayForm::headless;
    if (preference == DisplayForm::headless) return true;
    // Automatic without a terminal and without a display: the picture stays in memory.
    s.keys = std::make_unique<GraphKeys>(platform::keySource(), isatty(STDIN_FILENO) != 0);
    std::promise<DisplayForm> promise;
    std::future<DisplayForm> result = promise.get_future();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stop = false;
    }
    s.dirty.store(true);
    s.presenter = std::thread(runPresenter, std::ref(s), preference, std::move(promise));
    opened = result.get();
    // The thread has returned without a display, so it is joined and its keys are dropped. This
    // counts as success only for the automatic form.
    if (opened == DisplayForm::headless) {
        s.presenter.join();
        s.keys.reset();
        return preference == DisplayForm::automatic;
    }
    s.active.store(opened);
    platform::setKeySource(s.keys.get());
    if (!s.exitHookInstalled) {
        s.exitHookInstalled = true;
        // Registered after the session object was constructed, so the hook runs before its
        // destructor, which must not meet a thread still joinable.
        std::atexit(stopAtExit);
    }
    return true;
}

void stopDisplay() {
    Session& s = session();
    if (!s.presenter.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stop = true;
    }
    s.wake.notify_all();
    s.presenter.join();
    // The earlier key source comes back only if ours is still installed, and before ours is
    // destroyed.
    if (platform::keySource() == s.keys.get()) platform::setKeySource(s.keys->previous());
    s.keys.reset();
    s.wantsTexts.store(false);
    s.active.store(DisplayForm::headless);
}

void noteScreenChanged() {
    Session& s = session();
    // Only the change from clean to dirty takes the lock and wakes the presenter. Holding the
    // mutex keeps the notification from falling between the presenter's check and its sleep.
    if (!s.dirty.exchange(true)) {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.wake.notify_all();
    }
}

bool displayWantsTexts() {
    return session().wantsTexts.load();
}

DisplayForm activeDisplayForm() {
    return session().active.load();
}

void setTextCellPreference(TextCells cells) {
    session().cells.store(cells);
}

#ifndef MORV_HAVE_SDL2
// Without SDL2 the automatic form goes on to the terminal, and a request for the window form makes
// startDisplay return false.
std::unique_ptr<DisplayBackend> openWindowDisplay(bool /*onlyWhenReachable*/) {
    return nullptr;
}

bool windowFormBuilt() {
    return false;
}
#endif

}  // namespace gfx
