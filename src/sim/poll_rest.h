// How long a host that polls a busy drive may rest instead of spinning. The drive knows when its
// next step is due; a status read may then take longer, as long as it ends before the step,
// so the host sees the change no later than it would have spinning, and the event order and
// every register value stay as they were. Host sleeps wake late (timer slack, scheduling), so
// the rest ends a margin early, the margin learned from how late the rests woke: what is left
// after the rest is polled as before, and that spin is what a busy drive costs the host.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace sim {

class PollRest {
  public:
    explicit PollRest(platform::Clock& clock) : clock_(clock) {}

    // The drive's next step is `aheadNs` of machine time away: rests for most of it, at most
    // a slice; nothing when it is too close (or the clock so fast that it is) to sleep for.
    void untilNear(uint64_t aheadNs);
    // Nothing on the drive changes before the host acts: rests a whole slice.
    void slice();

    // A slice: the longest a single status read takes, in machine time, so that the host's
    // own time limits and its keyboard are never held up by more. Each rest costs the host a
    // wake (some microseconds of a core): a 256-sector command of a fast drive (about 1.2 ms)
    // rests once.
    static constexpr uint64_t kSliceNs = 2'000'000;

  private:
    void rest(uint64_t machineNs);

    platform::Clock& clock_;
    uint64_t lateHostNs_ = 50'000;  // how late a rest wakes, as recently seen
};

}  // namespace sim
