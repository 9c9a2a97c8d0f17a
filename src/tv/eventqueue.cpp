/*
 * Moves backend input into one queue and hands it out either as view events or as getch-style
 * keys. pump does the intake, and mouse events pass through takeMouse on the way in, so double
 * clicks and held buttons are judged by when an event is pumped, not when a view asks for it. The
 * view side takes events strictly from the front, while the key poll searches the whole queue and
 * leaves mouse events in place. All of it shares the single InputState behind input().
 */
#include "tv/eventqueue.h"

#include <algorithm>
#include <chrono>
#include <deque>

#include "platform/keyboard.h"
#include "tv/screen.h"

int TEventQueue::doubleDelay = 400;
int TEventQueue::repeatDelay = 400;
int TEventQueue::autoRepeatInterval = 50;
Boolean TEventQueue::mouseReverse = False;

namespace {

using Clock = std::chrono::steady_clock;

struct InputState {
    std::deque<TEvent> queue;
    // The mouse as the last event left it.
    uchar buttons = 0;
    TPoint where{0, 0};
    // The last press, for double clicks.
    Clock::time_point lastDown{};
    TPoint lastDownWhere{-1, -1};
    uchar lastDownButtons = 0;
    // When a held button repeats next.
    Clock::time_point nextAuto{};
    // The scan code that getch returns after the 0 of an extended key.
    int pendingScan = -1;
};

// The state is built on first use, so it does not depend on the order in which static objects of
// other files are initialised.
InputState& input() {
    static InputState s;
    return s;
}

bool isMouse(const TEvent& e) {
    return (e.what & evMouse) != 0;
}

// Completes a raw mouse event in place and updates the state that later clicks and auto-repeats
// are measured against. It must run once per event, in arrival order.
void takeMouse(TEvent& e) {
    InputState& in = input();
    // The swap applies when exactly one of left and right is set: 0x01 ^ 0x03 gives 0x02. With
    // both set there is nothing to exchange, and the middle button's bit is untouched.
    if (TEventQueue::mouseReverse && (e.mouse.buttons & (mbLeftButton | mbRightButton)) &&
        (e.mouse.buttons & (mbLeftButton | mbRightButton)) != (mbLeftButton | mbRightButton))
        e.mouse.buttons ^= mbLeftButton | mbRightButton;
    const Clock::time_point now = Clock::now();
    e.mouse.doubleClick = False;
    if (e.what == evMouseDown) {
        // A double click needs the same buttons, the same cell and a gap within doubleDelay. With
        // 400 ms, presses at 0, 200 and 300 ms give single, double, single, because the second
        // press resets lastDown.
        if (e.mouse.buttons == in.lastDownButtons && e.mouse.where == in.lastDownWhere &&
            now - in.lastDown <= std::chrono::milliseconds(TEventQueue::doubleDelay)) {
            e.mouse.doubleClick = True;
            e.mouse.eventFlags |= meDoubleClick;
            in.lastDown = Clock::time_point{};  // a third click starts anew
        } else {
            in.lastDown = now;
        }
        in.lastDownWhere = e.mouse.where;
        in.lastDownButtons = e.mouse.buttons;
        in.nextAuto = now + std::chrono::milliseconds(TEventQueue::repeatDelay);
    }
    // This compares with the previous event's position, so it has to come before in.where is
    // updated below.
    if (e.what == evMouseMove && !(e.mouse.where == in.where)) e.mouse.eventFlags |= meMouseMoved;
    in.buttons = e.what == evMouseUp ? 0 : e.mouse.buttons;
    in.where = e.mouse.where;
}

class QueueKeySource final : public platform::KeySource {
  public:
    bool keyWaiting() override { return TEventQueue::keyWaiting(); }
    int readKey() override { return TEventQueue::readKey(); }
    bool takeKey(int charCode) override { return TEventQueue::takeKey(charCode); }
};

QueueKeySource keySourceInstance;

}  // namespace

// Without a backend this does nothing, and events already queued stay available.
void TEventQueue::pump() {
    if (!TScreen::hasBackend()) return;
    tv::ScreenBackend& backend = TScreen::backend();
    TEvent e;
    while (backend.pollEvent(e)) {
        if (isMouse(e)) takeMouse(e);
        input().queue.push_back(e);
    }
    if (backend.takeRepaintRequest()) TScreen::invalidate();
}

// A key at the front yields evNothing even when mouse events wait behind it, so a caller must also
// call getKeyEvent or the queue stops moving.
void TEventQueue::getMouseEvent(TEvent& event) {
    pump();
    InputState& in = input();
    if (!in.queue.empty() && isMouse(in.queue.front())) {
        event = in.queue.front();
        in.queue.pop_front();
        return;
    }
    const Clock::time_point now = Clock::now();
    // Real input goes before a repeat, hence the test for an empty queue. The first repeat is due
    // repeatDelay after the press, later ones autoRepeatInterval after the previous repeat was
    // delivered.
    if (in.queue.empty() && in.buttons != 0 && now >= in.nextAuto) {
        event = TEvent{};
        event.what = evMouseAuto;
        event.mouse.where = in.where;
        event.mouse.buttons = in.buttons;
        in.nextAuto = now + std::chrono::milliseconds(autoRepeatInterval);
        return;
    }
    event.what = evNothing;
}

void TEventQueue::getKeyEvent(TEvent& event) {
    pump();
    InputState& in = input();
    // Keys, and anything else a backend delivers that is not the mouse (a test's commands).
    if (!in.queue.empty() && !isMouse(in.queue.front())) {
        event = in.queue.front();
        in.queue.pop_front();
        return;
    }
    event.what = evNothing;
}

bool TEventQueue::eventWaiting() {
    pump();
    return !input().queue.empty();
}

void TEventQueue::waitForEvent(int timeoutMs) {
    pump();
    InputState& in = input();
    if (!in.queue.empty()) return;
    // The screen is brought up to date before blocking; with an event already queued the method
    // has returned without presenting.
    TScreen::flush();
    if (in.buttons != 0) {
        auto untilAuto =
            std::chrono::duration_cast<std::chrono::milliseconds>(in.nextAuto - Clock::now());
        // A held button shortens the wait to the time left until its repeat. An overdue repeat
        // gives a negative span, which becomes 0.
        timeoutMs = std::clamp(static_cast<int>(untilAuto.count()), 0, timeoutMs);
    }
    if (!TScreen::hasBackend()) return;
    TScreen::backend().waitForInput(timeoutMs);
}

void TEventQueue::wakeUp() {
    if (TScreen::hasBackend()) TScreen::backend().wake();
}

void TEventQueue::clear() {
    InputState& in = input();
    in.queue.clear();
    in.buttons = 0;
    in.pendingScan = -1;
    in.lastDown = Clock::time_point{};
    in.lastDownWhere = TPoint{-1, -1};
}

bool TEventQueue::keyWaiting() {
    InputState& in = input();
    // The second half of an extended key counts as waiting, although its event has already left
    // the queue.
    if (in.pendingScan >= 0) return true;
    pump();
    return std::any_of(in.queue.begin(), in.queue.end(),
                       [](const TEvent& e) { return e.what == evKeyDown; });
}

// A key without a character takes two calls: for scan code 0x48 the first returns 0 and stores
// 0x48, the second returns 0x48 without touching the queue.
int TEventQueue::readKey() {
    InputState& in = input();
    for (;;) {
        if (in.pendingScan >= 0) {
            int scan = in.pendingScan;
            in.pendingScan = -1;
            return scan;
        }
        pump();
        auto it = std::find_if(in.queue.begin(), in.queue.end(),
                               [](const TEvent& e) { return e.what == evKeyDown; });
        if (it != in.queue.end()) {
            TEvent e = *it;
            in.queue.erase(it);
            if (e.keyDown.charScan.charCode != 0) return e.keyDown.charScan.charCode;
            in.pendingScan = e.keyDown.charScan.scanCode;
            return 0;
        }
        // With no backend no key could ever arrive, so 0 is returned instead of looping forever.
        if (!TScreen::hasBackend()) return 0;
        waitForEvent(50);
    }
}

// The stored character is an unsigned byte, so code 0xE0 must be passed as 224; -32 never matches.
// A scan code pending from readKey is not considered.
bool TEventQueue::takeKey(int charCode) {
    InputState& in = input();
    pump();
    auto it = std::find_if(in.queue.begin(), in.queue.end(), [charCode](const TEvent& e) {
        return e.what == evKeyDown && e.keyDown.charScan.charCode == charCode;
    });
    if (it == in.queue.end()) return false;
    in.queue.erase(it);
    return true;
}

void TEventQueue::installKeySource() {
    platform::setKeySource(&keySourceInstance);
}

void TEventQueue::removeKeySource() {
    // A source that someone else has registered since is left in place.
    if (platform::keySource() == &keySourceInstance) platform::setKeySource(nullptr);
}
