// The BIOS time of day: the tick count at 0040:006Ch that the timer interrupt advances, with its
// midnight roll-over, the DOS time that INT 21h/2Dh sets, and the CMOS real-time clock that INT
// 1Ah/02h reads. None of it touches the host's clock. Reading the count takes no lock (the drive
// waits read it on every poll); what changes it is serialised by a mutex. Between two ticks a
// read does not even read the clock where the host's time-stamp counter can tell that the next
// tick has not come (TscGate): the count is kept with the counter value it holds until.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "platform/clock.h"
#include "platform/seqlock.h"

namespace platform {

class BiosClock {
  public:
    static constexpr uint32_t kTicksPerDay = 0x1800B0;  // 1573040 ticks at 18.2065 Hz

    explicit BiosClock(Clock& clock);

    // Ticks since midnight, 0 .. kTicksPerDay-1, advancing at the current timer rate.
    uint32_t ticks();
    // True once after the count passed midnight (the BIOS's flag at 0040:0070h), then cleared.
    bool takeMidnightFlag();
    // INT 1Ah/00h: the count and the midnight flag (then cleared) read together.
    uint32_t takeTicks(bool& passedMidnight);
    void setTicks(uint32_t ticks);

    // The timer rate changed (the PIT's listener).
    void setRate(double hz);
    double rate() const;

    // INT 21h/2Dh: sets the tick count from a time of day. False (AL=FFh) for an invalid time.
    bool setDosTime(int hour, int minute, int second, int hundredths);
    // INT 21h/2Ch: the DOS time derived from the tick count.
    void dosTime(int& hour, int& minute, int& second, int& hundredths);

    struct RtcTime {
        int hour, minute, second;
    };
    // INT 1Ah/02h: the real-time clock, the host's local time of day plus a test offset.
    RtcTime readRtc() const;
    // The same clock with its date, for the CMOS registers.
    std::tm rtcDateTime() const;
    void setRtcOffsetSeconds(long offset);

  private:
    // The count as it stood at machine time `sinceNs`: ticks and the fraction of one below them.
    struct Count {
        uint64_t sinceNs;
        double fraction;
        double rate;
        uint32_t ticks;
        // The count at `nowNs`; `passedMidnight` is set when it wrapped on the way.
        Count at(uint64_t nowNs, bool& passedMidnight) const;
    };

    // Brings the stored count up to now and notes a midnight passed; under the mutex.
    Count advanceLocked();
    // Every change of the stored count goes through here, under the mutex: it also ends the
    // count kept for the fast reads.
    template <class Make>
    void updateCount(Make make) {
        count_.update(make);
        generation_.fetch_add(1, std::memory_order_acq_rel);
    }
    // The count read from the clock, kept for the fast reads until the next tick when the
    // time-stamp counter can say when that is.
    uint32_t ticksFromClock();

    // A count and the counter values between which it holds, for as long as neither the stored
    // count (generation) nor the clock's relation to the host's (epoch) has changed.
    struct KeptTicks {
        uint64_t tscFrom = 0;
        uint64_t tscUntil = 0;
        uint64_t generation = 0;
        uint64_t clockEpoch = 0;
        uint32_t ticks = 0;
    };

    Clock& clock_;
    mutable std::mutex mutex_;
    SeqLocked<Count> count_;
    const bool gated_;
    std::atomic<uint64_t> generation_{1};  // 0 is no kept count's
    SeqLocked<KeptTicks> kept_;
    bool midnight_ = false;
    long rtcOffset_ = 0;
};

}  // namespace platform
