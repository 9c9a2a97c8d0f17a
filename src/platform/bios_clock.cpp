#include "platform/bios_clock.h"

#include <cmath>

#include "platform/pit.h"
#include "platform/tsc_gate.h"

namespace platform {

namespace {
constexpr uint64_t kHundredthsPerDay = 24ull * 60 * 60 * 100;

// The tick count the BIOS would have set at boot from the real-time clock.
uint32_t ticksOfTimeOfDay(const std::tm& t) {
    const uint64_t hundredths = ((t.tm_hour * 60ull + t.tm_min) * 60 + t.tm_sec) * 100;
    return static_cast<uint32_t>(hundredths * BiosClock::kTicksPerDay / kHundredthsPerDay);
}
}  // namespace

BiosClock::BiosClock(Clock& clock) : clock_(clock), gated_(TscGate::usable()) {
    count_.store(Count{clock.nowNs(), 0.0, Pit::kInputHz / 65536, ticksOfTimeOfDay(rtcDateTime())});
}

BiosClock::Count BiosClock::Count::at(uint64_t nowNs, bool& passedMidnight) const {
    if (nowNs <= sinceNs) return *this;
    Count next = *this;
    next.sinceNs = nowNs;
    next.fraction += static_cast<double>(nowNs - sinceNs) * rate / 1e9;
    const double whole = std::floor(next.fraction);
    next.fraction -= whole;
    uint64_t count = ticks + static_cast<uint64_t>(whole);
    if (count >= kTicksPerDay) {
        passedMidnight = true;
        count %= kTicksPerDay;
    }
    next.ticks = static_cast<uint32_t>(count);
    return next;
}

BiosClock::Count BiosClock::advanceLocked() {
    Count now{};
    updateCount([&](const Count& old) {
        now = old.at(clock_.nowNs(), midnight_);
        return now;
    });
    return now;
}

uint32_t BiosClock::ticks() {
    if (gated_) {
        const KeptTicks kept = kept_.load();
        const uint64_t tsc = TscGate::read();
        // A counter below the one the count was kept at has been reset (the host slept and
        // woke): the count is read from the clock again.
        if (tsc >= kept.tscFrom && tsc < kept.tscUntil &&
            kept.generation == generation_.load(std::memory_order_acquire) &&
            kept.clockEpoch == clock_.epoch()) {
            return kept.ticks;
        }
    }
    return ticksFromClock();
}

uint32_t BiosClock::ticksFromClock() {
    // Read-only: the count is worked out from the stored one without storing it back, so a
    // midnight passed on the way is noted by the next call that changes the count or takes
    // the flag, which works it out again.
    const uint64_t generation = generation_.load(std::memory_order_acquire);
    const uint64_t epoch = clock_.epoch();
    const uint64_t tscFrom = gated_ ? TscGate::read() : 0;
    uint64_t now = 0;
    const Count stored = count_.load([&] { now = clock_.nowNs(); });
    bool passed = false;
    const Count count = stored.at(now, passed);
    if (!gated_ || !(count.rate > 0)) return count.ticks;
    // The machine time of the next tick, a microsecond early for the rounding; then the host
    // moment before it and the counter value before that.
    const double toNextNs = (1.0 - count.fraction) * 1e9 / count.rate - 1000.0;
    if (!(toNextNs > 0) || toNextNs > 1e15) return count.ticks;
    // On a clock sped far up the next tick is too close to be worth keeping the count for.
    if (clock_.hostNsFor(static_cast<uint64_t>(toNextNs)) < 20'000) return count.ticks;
    const uint64_t hostNs = clock_.hostNsBefore(now + static_cast<uint64_t>(toNextNs));
    const uint64_t tscUntil = hostNs != 0 ? TscGate::before(hostNs) : 0;
    if (tscUntil == 0) return count.ticks;
    // Kept only when nothing changed the count or the clock meanwhile; a reader that finds the
    // mutex taken leaves the keeping to the next one.
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (lock.owns_lock() && generation_.load(std::memory_order_acquire) == generation &&
        clock_.epoch() == epoch) {
        kept_.store(KeptTicks{tscFrom, tscUntil, generation, epoch, count.ticks});
    }
    return count.ticks;
}

bool BiosClock::takeMidnightFlag() {
    std::lock_guard<std::mutex> lock(mutex_);
    advanceLocked();
    const bool passed = midnight_;
    midnight_ = false;
    return passed;
}

uint32_t BiosClock::takeTicks(bool& passedMidnight) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint32_t ticks = advanceLocked().ticks;
    passedMidnight = midnight_;
    midnight_ = false;
    return ticks;
}

void BiosClock::setTicks(uint32_t ticks) {
    std::lock_guard<std::mutex> lock(mutex_);
    advanceLocked();
    updateCount([ticks](Count c) {
        c.ticks = ticks % kTicksPerDay;
        c.fraction = 0;
        return c;
    });
}

void BiosClock::setRate(double hz) {
    if (!(hz > 0)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The time so far counts at the old rate, and the new rate starts from there in the same
    // write: a reader that came between two writes would count the old rate on past the
    // moment the count was brought up to, and a slower new rate would then take ticks back.
    updateCount([&](const Count& old) {
        Count now = old.at(clock_.nowNs(), midnight_);
        now.rate = hz;
        return now;
    });
}

double BiosClock::rate() const {
    return count_.load().rate;
}

bool BiosClock::setDosTime(int hour, int minute, int second, int hundredths) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        hundredths < 0 || hundredths > 99) {
        return false;
    }
    const uint64_t time = ((hour * 60ull + minute) * 60 + second) * 100 + hundredths;
    // Round up to the next tick, so that reading the time back never gives an earlier second.
    uint64_t ticks = (time * kTicksPerDay + kHundredthsPerDay - 1) / kHundredthsPerDay;
    if (ticks >= kTicksPerDay) ticks = kTicksPerDay - 1;
    std::lock_guard<std::mutex> lock(mutex_);
    advanceLocked();
    updateCount([ticks](Count c) {
        c.ticks = static_cast<uint32_t>(ticks);
        c.fraction = 0;
        return c;
    });
    return true;
}

void BiosClock::dosTime(int& hour, int& minute, int& second, int& hundredths) {
    const uint64_t time = static_cast<uint64_t>(ticks()) * kHundredthsPerDay / kTicksPerDay;
    hundredths = static_cast<int>(time % 100);
    second = static_cast<int>(time / 100 % 60);
    minute = static_cast<int>(time / 6000 % 60);
    hour = static_cast<int>(time / 360000);
}

std::tm BiosClock::rtcDateTime() const {
    long offset;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        offset = rtcOffset_;
    }
    const std::time_t now = std::time(nullptr) + offset;
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

BiosClock::RtcTime BiosClock::readRtc() const {
    const std::tm t = rtcDateTime();
    return RtcTime{t.tm_hour, t.tm_min, t.tm_sec};
}

void BiosClock::setRtcOffsetSeconds(long offset) {
    std::lock_guard<std::mutex> lock(mutex_);
    rtcOffset_ = offset;
}

}  // namespace platform
