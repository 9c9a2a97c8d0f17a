#include "platform/clock.h"

#include <sys/prctl.h>

#include <chrono>

namespace platform {

uint64_t hostSteadyNs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {
double validSpeedup(double speedup) {
    return speedup > 0 ? speedup : 1.0;
}

// Host time for `machineNs` at `speedup`: never zero, and far below what a nanosecond count
// holds even at a tiny speedup.
uint64_t hostNsAt(double speedup, uint64_t machineNs) {
    const double hostNs = static_cast<double>(machineNs) / speedup;
    return hostNs < 1      ? 1
           : hostNs > 1e15 ? static_cast<uint64_t>(1e15)
                           : static_cast<uint64_t>(hostNs);
}
}  // namespace

uint64_t ScaledClock::Scale::machineAt(uint64_t hostNs) const {
    // A reader that took the host time just before a speedup change still counts from the base
    // it read, so the host time is never before it.
    const uint64_t since = hostNs > baseHostNs ? hostNs - baseHostNs : 0;
    return baseMachineNs + static_cast<uint64_t>(static_cast<double>(since) * speedup);
}

ScaledClock::ScaledClock(double speedup)
    : scale_(Scale{validSpeedup(speedup), hostSteadyNs(), 0}) {}

uint64_t ScaledClock::nowNs() const {
    uint64_t host = 0;
    // The host time is taken inside the read, so it belongs to the scale that is read with it:
    // machine time never runs backwards across a speedup change.
    const Scale scale = scale_.load([&host] { host = hostSteadyNs(); });
    return scale.machineAt(host);
}

uint64_t ScaledClock::hostNsFor(uint64_t machineNs) const {
    return hostNsAt(scale_.load().speedup, machineNs);
}

void ScaledClock::sleepNs(uint64_t ns) {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t target = nowNs() + ns;
    // A new speedup wakes the wait, and what is left is slept at the new speed.
    for (uint64_t now = nowNs(); now < target; now = nowNs()) {
        speedupChanged_.wait_for(lock, std::chrono::nanoseconds(hostNsFor(target - now)));
    }
}

void ScaledClock::restNs(uint64_t ns) {
    thread_local bool slackTightened = false;
    if (!slackTightened) {
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // 1 ns: the kernel's finest
        slackTightened = true;
    }
    sleepNs(ns);
}

uint64_t ScaledClock::hostNsBefore(uint64_t machineNs) const {
    const Scale scale = scale_.load();
    if (machineNs <= scale.baseMachineNs) return 0;
    const double hostNs = static_cast<double>(scale.baseHostNs) +
                          static_cast<double>(machineNs - scale.baseMachineNs) / scale.speedup;
    // A microsecond kept back for the rounding of machineAt and of the division above.
    constexpr double kGuardNs = 1000;
    if (hostNs > 1e18) return static_cast<uint64_t>(1e18);
    return hostNs > kGuardNs ? static_cast<uint64_t>(hostNs - kGuardNs) : 0;
}

void ScaledClock::setSpeedup(double speedup) {
    if (speedup <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    scale_.update([speedup](const Scale& old) {
        const uint64_t host = hostSteadyNs();
        return Scale{speedup, host, old.machineAt(host)};
    });
    // After the new scale is in: a reader that saw the old epoch and then the new scale asks
    // again, one that saw the new epoch sees the new scale.
    epoch_.fetch_add(1, std::memory_order_acq_rel);
    speedupChanged_.notify_all();
}

double ScaledClock::speedup() const {
    return scale_.load().speedup;
}

}  // namespace platform
