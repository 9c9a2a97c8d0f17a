// 8253/8254 programmable interval timer, channel 0 only (ports 40h-43h). The program changes the
// channel-0 divisor to speed up the BIOS clock; the model only remembers the divisor and tells
// the BIOS clock, the real chip is never touched.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/clock.h"
#include "platform/port_bus.h"

namespace platform {

class Pit final : public IoDevice {
  public:
    static constexpr double kInputHz = 1193181.666;  // 14.31818 MHz / 12

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;

    // The divisor as counted: a programmed 0 means 65536.
    uint32_t channel0Divisor() const;
    double channel0Hz() const { return kInputHz / channel0Divisor(); }

    // Called (with the new rate) whenever a complete divisor has been written.
    void setRateListener(std::function<void(double hz)> listener);

    // The machine clock the counter counts down on (reads of 40h). Without one it reads as
    // loaded.
    void setClock(const Clock* clock);

  private:
    uint16_t currentCountLocked() const;

    mutable std::mutex mutex_;
    const Clock* clock_ = nullptr;
    uint64_t loadedAtNs_ = 0;
    uint32_t divisor_ = 65536;
    uint16_t latchLow_ = 0;
    bool expectHigh_ = false;  // lo/hi access: the next write to 40h is the high byte
    uint8_t accessMode_ = 3;   // 1 low only, 2 high only, 3 low then high
    bool latched_ = false;     // a counter-latch command froze the count for reading
    uint16_t latchedCount_ = 0;
    bool readHigh_ = false;  // lo/hi access: the next read of 40h is the high byte
    std::function<void(double)> listener_;
};

}  // namespace platform
