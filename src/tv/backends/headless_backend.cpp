/*
 * Keeps the last presented screen in memory and serves input from a queue that the inject methods
 * fill. Every injected key, text or mouse action becomes a TEvent in that queue, which pollEvent()
 * empties from the front. One mutex guards all the changing state, so injecting and inspecting may
 * happen on other threads than the program's loop.
 */
#include "tv/backends/headless_backend.h"

#include <chrono>

#include "tv/backends/key_translate.h"

namespace tv {

HeadlessBackend::HeadlessBackend(TPoint size)
    : size_(size), presented_(static_cast<size_t>(size.x) * size.y, 0x0720) {}

// `cells` must hold size.x * size.y entries, as that many are copied. While suspended the call
// changes nothing, and presentCount() does not grow.
void HeadlessBackend::present(const TScreenCell* cells, TPoint cursor, CursorShape shape) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (suspended_) return;
    presented_.assign(cells, cells + presented_.size());
    cursor_ = cursor;
    shape_ = shape;
    ++presents_;
}

bool HeadlessBackend::pollEvent(TEvent& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A suspended screen still has its keyboard: the graphics screen reads keys through the
    // platform's key poll while the text screen is suspended.
    if (input_.empty()) return false;
    event = input_.front();
    input_.pop_front();
    return true;
}

// Returns on input, on a wake or on the timeout without saying which; the caller learns it from
// pollEvent().
void HeadlessBackend::waitForInput(int timeoutMs) {
    std::function<void()> starved;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A wake() that came before the wait still counts, and is used up here so that it ends one
        // wait only.
        if (!input_.empty() || woken_) {
            woken_ = false;
            return;
        }
        // Copied so that it can run with the mutex released: a handler that injects input locks
        // the same mutex and would otherwise deadlock.
        starved = starved_;
    }
    if (starved) starved();
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before sleeping, so input the handler has just injected ends the
    // wait at once.
    inputArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return !input_.empty() || woken_; });
    woken_ = false;
}

void HeadlessBackend::wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    inputArrived_.notify_all();
}

void HeadlessBackend::suspend() {
    std::lock_guard<std::mutex> lock(mutex_);
    suspended_ = true;
}

void HeadlessBackend::resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    suspended_ = false;
}

void HeadlessBackend::inject(const TEvent& event) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        input_.push_back(event);
    }
    inputArrived_.notify_all();
}

void HeadlessBackend::injectKey(ushort keyCode, ushort shiftState) {
    inject(keyEvent(keyCode, shiftState));
}

void HeadlessBackend::injectText(std::string_view utf8) {
    forEachCodePoint(utf8, [this](char32_t u) {
        TEvent e;
        // Characters that have no key event are skipped, so fewer events than characters may be
        // queued.
        if (keyEventFromChar(u, false, e)) inject(e);
    });
}

void HeadlessBackend::injectAltChar(char32_t u) {
    TEvent e;
    if (keyEventFromChar(u, true, e)) inject(e);
}

void HeadlessBackend::injectMouse(ushort what, TPoint where, uchar buttons) {
    TEvent e{};
    e.what = what;
    e.mouse.where = where;
    e.mouse.buttons = buttons;
    inject(e);
}

// Two separate injections, so an event from another thread can land between press and release.
void HeadlessBackend::injectClick(TPoint where) {
    injectMouse(evMouseDown, where, mbLeftButton);
    injectMouse(evMouseUp, where, 0);
}

size_t HeadlessBackend::pendingInput() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return input_.size();
}

void HeadlessBackend::setStarvedHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    starved_ = std::move(handler);
}

// Returns a copy, which later presentations do not alter.
std::vector<TScreenCell> HeadlessBackend::presented() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return presented_;
}

TPoint HeadlessBackend::presentedCursor() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cursor_;
}

CursorShape HeadlessBackend::presentedCursorShape() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shape_;
}

unsigned long HeadlessBackend::presentCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return presents_;
}

bool HeadlessBackend::suspended() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return suspended_;
}

}  // namespace tv
