// The machine's sense of time. Every model that takes time (drives, the BIOS tick count, the
// time-stamp counter of the virtual PC, the C library's delay) reads this clock, so a test that
// speeds it up shortens every duration without changing the order of events.
#pragma once

#include <cstdint>
#include <mutex>

namespace platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // Monotonic machine time in nanoseconds since the clock was made.
    virtual uint64_t nowNs() const = 0;
    // Lets `ns` of machine time pass (a real sleep on a real-time clock).
    virtual void sleepNs(uint64_t ns) = 0;
};

// Machine time = host steady time × speedup. Changing the speedup keeps machine time continuous.
class ScaledClock final : public Clock {
  public:
    explicit ScaledClock(double speedup = 1.0);
    uint64_t nowNs() const override;
    void sleepNs(uint64_t ns) override;
    void setSpeedup(double speedup);
    double speedup() const;

  private:
    mutable std::mutex mutex_;
    double speedup_;
    uint64_t baseHostNs_;     // host time at the last speedup change
    uint64_t baseMachineNs_;  // machine time at the last speedup change
};

uint64_t hostSteadyNs();

}  // namespace platform
