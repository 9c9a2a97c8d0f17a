// The machine's sense of time. Every model that takes time (drives, the BIOS tick count, the
// time-stamp counter of the virtual PC, the C library's delay) reads this clock, so a test that
// speeds it up shortens every duration without changing the order of events.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/seqlock.h"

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
    // The calling thread may rest for up to `ns` of machine time, because nothing it waits for
    // can happen sooner. Unlike sleepNs this never moves time itself: a clock that only moves
    // when told to (a test's) does nothing, a real-time one sleeps.
    virtual void restNs(uint64_t ns) { (void)ns; }
    // True when a rest takes host time (and so can wake late); false for a clock whose rests
    // are its own bookkeeping (one that moves only when told to).
    virtual bool restsOnTheHost() const { return false; }
    // For a reader that checks often whether machine time has reached `machineNs` (the next BIOS
    // tick): a moment of the host's steady clock (hostSteadyNs) before which it surely has not,
    // valid for as long as epoch() stays what it was when this was asked. 0 when the clock cannot
    // say (one that moves only when told to) or the time has come.
    virtual uint64_t hostNsBefore(uint64_t machineNs) const {
        (void)machineNs;
        return 0;
    }
    // Changes whenever the relation of machine time to host time changes (a new speedup).
    virtual uint64_t epoch() const { return 0; }
};

// Machine time = host steady time × speedup. Changing the speedup keeps machine time continuous
// and wakes every sleeper, which then sleeps what is left at the new speed. Reading the time
// takes no lock: the drives, the tick count and the time-stamp counter read it on every poll.
class ScaledClock final : public Clock {
  public:
    explicit ScaledClock(double speedup = 1.0);
    uint64_t nowNs() const override;
    void sleepNs(uint64_t ns) override;
    uint64_t hostNsFor(uint64_t machineNs) const override;
    // Real time: resting is sleeping, with the calling thread's timer slack made as small as
    // the kernel allows (the first time), so that the rest wakes within tens of microseconds
    // of its time instead of the default slack's fifty more.
    void restNs(uint64_t ns) override;
    bool restsOnTheHost() const override { return true; }
    uint64_t hostNsBefore(uint64_t machineNs) const override;
    uint64_t epoch() const override { return epoch_.load(std::memory_order_acquire); }
    void setSpeedup(double speedup);
    double speedup() const;

  private:
    struct Scale {
        double speedup;
        uint64_t baseHostNs;     // host time at the last speedup change
        uint64_t baseMachineNs;  // machine time at the last speedup change
        uint64_t machineAt(uint64_t hostNs) const;
    };

    std::mutex mutex_;  // serialises speedup changes and the sleepers' wait
    std::condition_variable speedupChanged_;
    SeqLocked<Scale> scale_;
    std::atomic<uint64_t> epoch_{0};  // advanced after each speedup change
};

uint64_t hostSteadyNs();

}  // namespace platform
