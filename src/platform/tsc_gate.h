// The host's time-stamp counter as a cheap way to tell that a moment of the host's steady clock
// has not come yet: one RDTSC and a comparison instead of a clock read, for a value that is read
// far more often than it changes (the BIOS tick count in a status poll). Usable where the
// counter runs at one rate whatever the cores' power states (invariant TSC) and the kernel keeps
// its own time by it (clock source "tsc", so that the counters of all cores agree); elsewhere
// nothing is gated and every read goes to the clock.
#pragma once

#include <cstdint>

namespace platform {

class TscGate {
  public:
    static bool usable();
    // The counter now (0 where it is not usable).
    static uint64_t read();
    // A counter value that is reached only before the host's steady clock reaches `hostNs`: the
    // counter's rate is taken a little slower than measured, so the gate closes early, never
    // late. 0 when that moment has come, or the rate is not known yet (it is measured against
    // the steady clock over the first tens of milliseconds of the calls).
    static uint64_t before(uint64_t hostNs);
};

}  // namespace platform
