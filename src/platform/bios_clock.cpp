#include "platform/bios_clock.h"

#include <cmath>

#include "platform/pit.h"

namespace platform {

namespace {
constexpr uint64_t kHundredthsPerDay = 24ull * 60 * 60 * 100;

// The tick count the BIOS would have set at boot from the real-time clock.
uint32_t ticksOfTimeOfDay(const std::tm& t) {
    const uint64_t hundredths = ((t.tm_hour * 60ull + t.tm_min) * 60 + t.tm_sec) * 100;
    return static_cast<uint32_t>(hundredths * BiosClock::kTicksPerDay / kHundredthsPerDay);
}
}  // namespace

BiosClock::BiosClock(Clock& clock)
    : clock_(clock), rate_(Pit::kInputHz / 65536), lastNs_(clock.nowNs()), ticks_(0) {
    ticks_ = ticksOfTimeOfDay(rtcDateTime());
}

void BiosClock::advanceLocked() {
    const uint64_t now = clock_.nowNs();
    if (now <= lastNs_) return;
    fraction_ += static_cast<double>(now - lastNs_) * rate_ / 1e9;
    lastNs_ = now;
    const double whole = std::floor(fraction_);
    fraction_ -= whole;
    uint64_t count = ticks_ + static_cast<uint64_t>(whole);
    if (count >= kTicksPerDay) {
        midnight_ = true;
        count %= kTicksPerDay;
    }
    ticks_ = static_cast<uint32_t>(count);
}

uint32_t BiosClock::ticks() {
    std::lock_guard<std::mutex> lock(mutex_);
    advanceLocked();
    return ticks_;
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
    advanceLocked();
    passedMidnight = midnight_;
    midnight_ = false;
    return ticks_;
}

void BiosClock::setTicks(uint32_t ticks) {
    std::lock_guard<std::mutex> lock(mutex_);
    advanceLocked();
    ticks_ = ticks % kTicksPerDay;
    fraction_ = 0;
}

void BiosClock::setRate(double hz) {
    if (!(hz > 0)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    advanceLocked();  // the time so far counts at the old rate
    rate_ = hz;
}

double BiosClock::rate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rate_;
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
    ticks_ = static_cast<uint32_t>(ticks);
    fraction_ = 0;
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
