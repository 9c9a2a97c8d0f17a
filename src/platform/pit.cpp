/*
 * Models timer channel 0 by computing its count from elapsed machine time instead of ticking.
 * Control writes choose the access mode or freeze the count; data writes assemble a divisor, which
 * restarts the countdown at the clock's present time and sends the new rate to the listener. The
 * byte-order flags and the frozen count live between port accesses, so all state is guarded by one
 * mutex.
 */
#include "platform/pit.h"

namespace platform {

namespace {
constexpr uint16_t kChannel0 = 0x40;
constexpr uint16_t kControl = 0x43;
}  // namespace

// Takes effect from the next complete divisor; the current rate is not reported here.
void Pit::setRateListener(std::function<void(double hz)> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(listener);
}

void Pit::setClock(const Clock* clock) {
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = clock;
    loadedAtNs_ = clock ? clock->nowNs() : 0;
}

uint32_t Pit::channel0Divisor() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return divisor_;
}

uint16_t Pit::currentCountLocked() const {
    if (!clock_) return static_cast<uint16_t>(divisor_);
    // The counter runs down by one per input clock and reloads at zero.
    const double elapsed = static_cast<double>(clock_->nowNs() - loadedAtNs_) * kInputHz / 1e9;
    // With divisor 1000 and 2500 input clocks elapsed, 500 are counted and 500 remain. An exact
    // multiple gives the full divisor, and 65536 becomes 0 in 16 bits.
    const uint64_t counted = static_cast<uint64_t>(elapsed) % divisor_;
    return static_cast<uint16_t>(divisor_ - counted);
}

uint8_t Pit::in8(uint16_t port) {
    if (port != kChannel0) return 0xFF;  // channels 1 and 2 are not modelled; 43h is write-only
    std::lock_guard<std::mutex> lock(mutex_);
    const uint16_t count = latched_ ? latchedCount_ : currentCountLocked();
    uint8_t value;
    switch (accessMode_) {
        case 1:
            value = static_cast<uint8_t>(count);
            latched_ = false;
            break;
        case 2:
            value = static_cast<uint8_t>(count >> 8);
            latched_ = false;
            break;
        default:
            value = readHigh_ ? static_cast<uint8_t>(count >> 8) : static_cast<uint8_t>(count);
            // The frozen count is held until the high byte is read, so both halves belong to one
            // moment.
            if (readHigh_) latched_ = false;
            readHigh_ = !readHigh_;
            break;
    }
    return value;
}

void Pit::out8(uint16_t port, uint8_t value) {
    std::function<void(double)> notify;
    double hz = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (port == kControl) {
            if ((value >> 6) != 0) return;  // another channel (or the 8254 read-back command)
            const uint8_t access = (value >> 4) & 3;
            if (access == 0) {  // counter latch: freeze the count until it has been read
                // A second latch command before the read-out finishes keeps the first count.
                if (!latched_) {
                    latchedCount_ = currentCountLocked();
                    latched_ = true;
                    readHigh_ = false;
                }
                return;
            }
            accessMode_ = access;
            expectHigh_ = false;
            readHigh_ = false;
            latched_ = false;
            return;
        }
        if (port != kChannel0) return;

        uint32_t written;
        switch (accessMode_) {
            case 1:
                written = value;
                break;
            case 2:
                written = static_cast<uint32_t>(value) << 8;
                break;
            default:
                if (!expectHigh_) {
                    // The low byte alone changes no rate: A9h then 04h gives 04A9h = 1193, about
                    // 1000 Hz.
                    latchLow_ = value;
                    expectHigh_ = true;
                    return;
                }
                expectHigh_ = false;
                written = latchLow_ | (static_cast<uint32_t>(value) << 8);
                break;
        }
        divisor_ = written == 0 ? 65536 : written;
        loadedAtNs_ = clock_ ? clock_->nowNs() : 0;
        hz = kInputHz / divisor_;
        notify = listener_;
    }
    // Outside the lock: the listener takes the BIOS clock's lock.
    if (notify) notify(hz);
}

}  // namespace platform
