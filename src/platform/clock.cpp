#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

uint64_t hostSteadyNs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

ScaledClock::ScaledClock(double speedup)
    : speedup_(speedup > 0 ? speedup : 1.0), baseHostNs_(hostSteadyNs()), baseMachineNs_(0) {}

uint64_t ScaledClock::nowNs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t host = hostSteadyNs();
    return baseMachineNs_ +
           static_cast<uint64_t>(static_cast<double>(host - baseHostNs_) * speedup_);
}

void ScaledClock::sleepNs(uint64_t ns) {
    const uint64_t target = nowNs() + ns;
    // The speedup may change while we sleep, so sleep in steps and look at machine time again.
    for (uint64_t now = nowNs(); now < target; now = nowNs()) {
        double hostNs = static_cast<double>(target - now) / speedup();
        if (hostNs < 1) hostNs = 1;
        std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<int64_t>(hostNs)));
    }
}

void ScaledClock::setSpeedup(double speedup) {
    if (speedup <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t host = hostSteadyNs();
    baseMachineNs_ += static_cast<uint64_t>(static_cast<double>(host - baseHostNs_) * speedup_);
    baseHostNs_ = host;
    speedup_ = speedup;
}

double ScaledClock::speedup() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return speedup_;
}

}  // namespace platform
