// The BIOS tick count between two ticks: where the host's time-stamp counter can tell that the
// next tick has not come, a read does not go to the clock; and the count read that way is always
// the clock's own, also across a new speedup, a new count and a new timer rate.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/bios_clock.h"
#include "platform/clock.h"
#include "platform/pit.h"
#include "platform/tsc_gate.h"

namespace {

using platform::BiosClock;

// A real-time clock that counts how often it is read.
class CountingClock final : public platform::Clock {
  public:
    explicit CountingClock(double speedup) : inner_(speedup) {}
    uint64_t nowNs() const override {
        ++reads;
        return inner_.nowNs();
    }
    void sleepNs(uint64_t ns) override { inner_.sleepNs(ns); }
    uint64_t hostNsFor(uint64_t machineNs) const override { return inner_.hostNsFor(machineNs); }
    uint64_t hostNsBefore(uint64_t machineNs) const override {
        return inner_.hostNsBefore(machineNs);
    }
    uint64_t epoch() const override { return inner_.epoch(); }
    void setSpeedup(double speedup) { inner_.setSpeedup(speedup); }

    mutable std::atomic<uint64_t> reads{0};

  private:
    platform::ScaledClock inner_;
};

// The counter's rate is measured over the first tens of milliseconds of its use.
bool counterRateKnown() {
    for (int i = 0; i < 40; ++i) {
        if (platform::TscGate::before(platform::hostSteadyNs() + 1'000'000'000) != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(BiosTicksGate, ReadsBetweenTwoTicksLeaveTheClockAlone) {
    if (!platform::TscGate::usable()) GTEST_SKIP() << "no invariant time-stamp counter here";
    ASSERT_TRUE(counterRateKnown());
    CountingClock clock(1.0);
    BiosClock bios(clock);
    bios.ticks();
    const uint64_t before = clock.reads.load();
    constexpr int kReads = 100'000;
    for (int i = 0; i < kReads; ++i) bios.ticks();
    // A tick that comes during the loop costs a few reads, and the reads just before it (where
    // the counter cannot tell) go to the clock; nowhere near one per read.
    EXPECT_LT(clock.reads.load() - before, static_cast<uint64_t>(kReads / 10));
}

TEST(BiosTicksGate, TheCountReadIsTheClocksAcrossEveryChange) {
    counterRateKnown();  // gated or not, the count must be the same
    CountingClock clock(100.0);
    BiosClock bios(clock);
    constexpr double kNormalHz = platform::Pit::kInputHz / 65536;
    constexpr double kFastHz = platform::Pit::kInputHz / 0x2000;
    struct Phase {
        const char* name;
        double speedup;
        bool newCount;  // the count and the rate set anew at the start
        double hz;
        uint32_t base;
    };
    const Phase phases[] = {
        {"at 100 times", 100.0, true, kNormalHz, 0},
        {"sped up to 10000 times", 10'000.0, false, kNormalHz, 0},
        {"a new count at the fast rate", 100.0, true, kFastHz, 1000},
        {"slowed down to real time", 1.0, false, kFastHz, 1000},
    };
    uint64_t setFrom = 0, setTo = 0;  // machine time around the last setTicks
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.name);
        clock.setSpeedup(p.speedup);
        if (p.newCount) {
            setFrom = clock.nowNs();
            bios.setRate(p.hz);
            bios.setTicks(p.base);
            setTo = clock.nowNs();
        }
        const uint64_t end = platform::hostSteadyNs() + 30'000'000;
        uint64_t samples = 0;
        while (platform::hostSteadyNs() < end) {
            const uint64_t a = clock.nowNs();
            const uint32_t ticks = bios.ticks();
            const uint64_t b = clock.nowNs();
            const double earliest = std::floor(static_cast<double>(a - setTo) * p.hz / 1e9);
            const double latest = std::floor(static_cast<double>(b - setFrom) * p.hz / 1e9);
            const double got = static_cast<double>(ticks - p.base);
            ASSERT_GE(got, earliest - 1) << "after " << samples << " reads";
            ASSERT_LE(got, latest + 1) << "after " << samples << " reads";
            ++samples;
        }
    }
}

}  // namespace
