// Machine time that moves only when the test moves it, or when the code under test sleeps on
// it (a sleep passes at once and moves the time by its length). Status polls and resting take
// no time, so a test that runs on it sees the same order of events however busy the host is.
// Reads and moves may come from several threads.
//
// A test whose code waits on the drive by polling (a whole program's scan, a BSY time-out)
// cannot move the time itself: it lets the clock run on readings instead. Then every reading
// of the time moves it by a fixed step and a rest moves it by the rest's length, so that a wait
// for a drive's command ends after the machine time the command takes, a limit is reached after
// the machine time it names, and neither depends on how fast the host reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/clock.h"

class ManualClock final : public platform::Clock {
  public:
    // Starts at one second, so that no time the code under test sees is zero.
    explicit ManualClock(uint64_t startNs = 1'000'000'000) : now_(startNs) {}

    uint64_t nowNs() const override {
        const uint64_t step = stepNs_.load();
        return now_.fetch_add(step) + step;
    }
    void sleepNs(uint64_t ns) override { now_ += ns; }
    void restNs(uint64_t ns) override {
        if (stepNs_.load() != 0) now_ += ns;
    }

    void advanceNs(uint64_t ns) { now_ += ns; }
    void advanceSeconds(double seconds) { now_ += static_cast<uint64_t>(seconds * 1e9); }
    // From now on every reading moves the time by `stepNs` (not 0) and resting moves it too.
    void runOnReadings(uint64_t stepNs = kReadingStepNs) { stepNs_ = stepNs; }
    // A clock that runs on readings from the start, for a machine to keep.
    static std::unique_ptr<ManualClock> onReadings(uint64_t stepNs = kReadingStepNs) {
        auto clock = std::make_unique<ManualClock>();
        clock->runOnReadings(stepNs);
        return clock;
    }

    // A microsecond: far below any limit the program sets (its stopwatch shows hundredths of a
    // millisecond), far above the few nanoseconds a host reading takes.
    static constexpr uint64_t kReadingStepNs = 1'000;

  private:
    mutable std::atomic<uint64_t> now_;
    std::atomic<uint64_t> stepNs_{0};
};
