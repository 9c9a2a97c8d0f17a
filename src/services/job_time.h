// Elapsed time, speed and time left of a long drive job (a scan pass, a write or seek test, a
// self-test, an erase), as one line for its window. Time is the machine's own clock, so a test
// that speeds the virtual PC up sees the times the drive would take, not the host's.
#pragma once

#include <cstdint>
#include <string>

// Machine time in milliseconds since the machine was made.
uint64_t jobClockMs();

// "Прошло 0:01:23  Осталось 0:05:00  12.3 МБ/с" (CP866). `done` of `total` is the share of
// the work done (any unit); the time left is extrapolated from it and is left out while
// nothing is done yet or when `total` is 0. The speed is left out when `bytesDone` is
// kNoSpeed (jobs that move no data) or while less than a tenth of a second has passed. The
// line is at most kJobTimeTextWidth characters.
constexpr uint64_t kNoSpeed = UINT64_MAX;
constexpr int kJobTimeTextWidth = 48;
std::string jobTimeText(uint64_t elapsedMs, uint64_t done, uint64_t total,
                        uint64_t bytesDone = kNoSpeed);

// "1:02:03", hours not capped (an extended self-test of a large drive runs for hours).
std::string jobDurationText(uint64_t ms);

// A job's start on the machine's clock.
class JobTime {
  public:
    JobTime() : startMs_(jobClockMs()) {}
    void restart() {
        startMs_ = jobClockMs();
        gateMs_ = UINT64_MAX;
    }
    uint64_t elapsedMs() const { return jobClockMs() - startMs_; }
    // Whether elapsedMs() is surely still below `ms`, told by the host's time-stamp counter
    // without reading the clock; false when the counter cannot tell (then read the clock). For a
    // line asked on every command whose figures change once a second: the clock is read once for
    // each new `ms`, then the counter alone answers until that moment may have come.
    bool surelyBelow(uint64_t ms);
    std::string text(uint64_t done, uint64_t total, uint64_t bytesDone = kNoSpeed) const {
        return jobTimeText(elapsedMs(), done, total, bytesDone);
    }

  private:
    uint64_t startMs_;
    uint64_t gateMs_ = UINT64_MAX;  // the `ms` the counter values below were worked out for
    uint64_t gateEpoch_ = 0;
    uint64_t tscFrom_ = 0;
    uint64_t tscUntil_ = 0;
};
