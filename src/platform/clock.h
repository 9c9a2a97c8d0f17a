// The machine's sense of time. Every model that takes time (drives, the BIOS tick count, the
// time-stamp counter of the virtual PC, the C library's delay) reads this clock, so a test that
// speeds it up shortens every duration without changing the order of events.
#pragma once

#include <condition_variable>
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
    // About how much host time `machineNs` of machine time takes now, for a thread that waits
    // for machine time on a condition of its own (and so can be woken early).
    virtual uint64_t hostNsFor(uint64_t machineNs) const { return machineNs; }
};

// Machine time = host steady time × speedup. Changing the speedup keeps machine time continuous
// and wakes every sleeper, which then sleeps what is left at the new speed.
class ScaledClock final : public Clock {
  public:
    explicit ScaledClock(double speedup = 1.0);
    uint64_t nowNs() const override;
    void sleepNs(uint64_t ns) override;
    uint64_t hostNsFor(uint64_t machineNs) const override;
    void setSpeedup(double speedup);
    double speedup() const;

  private:
    uint64_t nowLocked() const;
    uint64_t hostNsForLocked(uint64_t machineNs) const;

    mutable std::mutex mutex_;
    std::condition_variable speedupChanged_;
    double speedup_;
    uint64_t baseHostNs_;     // host time at the last speedup change
    uint64_t baseMachineNs_;  // machine time at the last speedup change
};

uint64_t hostSteadyNs();

}  // namespace platform
