// The PC speaker as the C library's sound()/nosound() drive it. The tone is recorded, with the
// machine time of each change, so that tests can hear it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace platform {

class Speaker {
  public:
    struct Change {
        uint64_t atNs;
        unsigned hz;  // 0: silent
    };

    explicit Speaker(Clock& clock) : clock_(clock) {}
    void sound(unsigned hz);
    void nosound() { sound(0); }
    unsigned currentHz() const;
    std::vector<Change> history() const;
    void clearHistory();

  private:
    Clock& clock_;
    mutable std::mutex mutex_;
    unsigned hz_ = 0;
    std::vector<Change> history_;
};

}  // namespace platform
