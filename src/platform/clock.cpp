#include "platform/clock.h"

#include <chrono>

namespace platform {

uint64_t hostSteadyNs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

ScaledClock::ScaledClock(double speedup)
    : speedup_(speedup > 0 ? speedup : 1.0), baseHostNs_(hostSteadyNs()), baseMachineNs_(0) {}

uint64_t ScaledClock::nowLocked() const {
    const uint64_t host = hostSteadyNs();
    return baseMachineNs_ +
           static_cast<uint64_t>(static_cast<double>(host - baseHostNs_) * speedup_);
}

uint64_t ScaledClock::nowNs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return nowLocked();
}

uint64_t ScaledClock::hostNsForLocked(uint64_t machineNs) const {
    // Never zero, and far below what a nanosecond count holds even at a tiny speedup.
    const double hostNs = static_cast<double>(machineNs) / speedup_;
    return hostNs < 1      ? 1
           : hostNs > 1e15 ? static_cast<uint64_t>(1e15)
                           : static_cast<uint64_t>(hostNs);
}

uint64_t ScaledClock::hostNsFor(uint64_t machineNs) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hostNsForLocked(machineNs);
}

void ScaledClock::sleepNs(uint64_t ns) {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t target = nowLocked() + ns;
    // A new speedup wakes the wait, and what is left is slept at the new speed.
    for (uint64_t now = nowLocked(); now < target; now = nowLocked()) {
        speedupChanged_.wait_for(lock, std::chrono::nanoseconds(hostNsForLocked(target - now)));
    }
}

void ScaledClock::setSpeedup(double speedup) {
    if (speedup <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t host = hostSteadyNs();
    baseMachineNs_ += static_cast<uint64_t>(static_cast<double>(host - baseHostNs_) * speedup_);
    baseHostNs_ = host;
    speedup_ = speedup;
    speedupChanged_.notify_all();
}

double ScaledClock::speedup() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return speedup_;
}

}  // namespace platform
