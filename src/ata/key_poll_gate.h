// When a loop that keeps a drive busy asks the keyboard: on its first pass, then once a BIOS
// tick, and every kPasses passes while the tick count stands still (a clock that does not run,
// or a drive so fast that many commands fit in one tick). Asking reads the terminal, a system
// call that costs far more than a fast drive's command, so a loop asks no more often than a
// user could tell, and Esc still stops it within a tick.
#pragma once

#include <cstdint>

class KeyPollGate {
  public:
    static constexpr unsigned kPasses = 256;

    // Whether this pass asks, given the tick count now (any count that moves once a tick: the
    // BIOS count, or the ticks since the loop began).
    bool due(uint32_t ticks) {
        if (ticks != askedAt_ || ++passes_ == kPasses) {
            askedAt_ = ticks;
            passes_ = 0;
            return true;
        }
        return false;
    }

  private:
    uint32_t askedAt_ = UINT32_MAX;  // no tick count reaches it: the first pass asks
    unsigned passes_ = 0;
};
