#include "platform/tsc_gate.h"

#include <atomic>
#include <fstream>
#include <string>

#include "platform/clock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define MORV_HAS_TSC 1
#endif

namespace platform {

namespace {

// The rate is measured over at least this much host time; until then nothing is gated.
constexpr uint64_t kCalibrationNs = 20'000'000;
// How much slower than measured the counter is taken to run: far more than the measurement's
// error (a clock read against a counter read over tens of milliseconds), so that a gate never
// stays open past its moment.
constexpr double kRateShare = 1.0 - 1e-3;
// Counter units kept back on top, for the rounding of the arithmetic below.
constexpr uint64_t kGuardUnits = 4096;

bool counterUsable() {
#ifdef MORV_HAS_TSC
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // CPUID 8000_0007h, EDX bit 8: the invariant TSC.
    // GCC's cpuid.h returns the highest leaf unsigned, clang's signed.
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000007u) return false;
    __cpuid(0x80000007u, eax, ebx, ecx, edx);
    if ((edx & (1u << 8)) == 0) return false;
    std::ifstream source("/sys/devices/system/clocksource/clocksource0/current_clocksource");
    std::string name;
    return static_cast<bool>(source >> name) && name == "tsc";
#else
    return false;
#endif
}

uint64_t counter() {
#ifdef MORV_HAS_TSC
    return __rdtsc();
#else
    return 0;
#endif
}

// The first reading of the counter against the steady clock, and the rate (counter units per
// nanosecond) measured from it.
struct Calibration {
    uint64_t startCount, startNs;
    std::atomic<double> unitsPerNs{0.0};
    Calibration() : startCount(counter()), startNs(hostSteadyNs()) {}
};

Calibration& calibration() {
    static Calibration c;
    return c;
}

}  // namespace

bool TscGate::usable() {
    static const bool usable = counterUsable();
    return usable;
}

uint64_t TscGate::read() {
    return counter();
}

uint64_t TscGate::before(uint64_t hostNs) {
    if (!usable()) return 0;
    Calibration& c = calibration();
    // The counter first: the clock read after it is no earlier than the moment it stands for.
    const uint64_t count = counter();
    const uint64_t now = hostSteadyNs();
    if (now - c.startNs >= kCalibrationNs && count > c.startCount) {
        c.unitsPerNs.store(
            static_cast<double>(count - c.startCount) / static_cast<double>(now - c.startNs),
            std::memory_order_relaxed);
    }
    const double rate = c.unitsPerNs.load(std::memory_order_relaxed);
    if (rate <= 0.0 || hostNs <= now) return 0;
    const double ahead = static_cast<double>(hostNs - now) * rate * kRateShare;
    if (ahead <= static_cast<double>(kGuardUnits)) return 0;
    if (ahead > 1e18) return count + 1'000'000'000'000'000'000ull;  // centuries: as good as never
    return count + static_cast<uint64_t>(ahead) - kGuardUnits;
}

}  // namespace platform
