#include "platform/speaker.h"

namespace platform {

namespace {
// A program that beeps for hours must not grow the record without end; tests look at the
// recent changes.
constexpr size_t kHistoryLimit = 4096;
}  // namespace

void Speaker::sound(unsigned hz) {
    const uint64_t now = clock_.nowNs();
    std::lock_guard<std::mutex> lock(mutex_);
    hz_ = hz;
    if (history_.size() >= kHistoryLimit) history_.erase(history_.begin());
    history_.push_back(Change{now, hz});
}

unsigned Speaker::currentHz() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hz_;
}

std::vector<Speaker::Change> Speaker::history() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return history_;
}

void Speaker::clearHistory() {
    std::lock_guard<std::mutex> lock(mutex_);
    history_.clear();
}

}  // namespace platform
