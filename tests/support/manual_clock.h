// Machine time that moves only when the test moves it, or when the code under test sleeps on
// it (a sleep passes at once and moves the time by its length). Status polls and resting take
// no time, so a test that runs on it sees the same order of events however busy the host is.
// Reads and moves may come from several threads.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

class ManualClock final : public platform::Clock {
  public:
    // Starts at one second, so that no time the code under test sees is zero.
    explicit ManualClock(uint64_t startNs = 1'000'000'000) : now_(startNs) {}

    uint64_t nowNs() const override { return now_.load(); }
    void sleepNs(uint64_t ns) override { now_ += ns; }

    void advanceNs(uint64_t ns) { now_ += ns; }
    void advanceSeconds(double seconds) { now_ += static_cast<uint64_t>(seconds * 1e9); }

  private:
    std::atomic<uint64_t> now_;
};
