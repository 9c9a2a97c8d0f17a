/*
 * Times runs of equal status reads on a channel. ChannelTap puts itself on the channel's nine
 * ports, forwards each access to the device behind, and tells WaitLog whether it was a status read
 * or something else. WaitLog keeps one running wait at a time and sorts its length into the maxima
 * when it ends.
 */
#include "robustness/wait_watch.h"

void WaitLog::statusRead(uint8_t value) {
    if (running_ && value == value_) return;
    // Does nothing if no wait runs. Reads of 0x80, 0x80, 0x50 start a wait, extend it, then close
    // it and start another.
    end(WaitEnd::kDrive);
    running_ = true;
    value_ = value;
    startNs_ = clock_.nowNs();
}

void WaitLog::end(WaitEnd how) {
    if (!running_) return;
    running_ = false;
    // The exchange clears the flag whatever the reason, so one Esc relabels at most one wait.
    if (userGaveUp_.exchange(false) && how == WaitEnd::kDrive) how = WaitEnd::kUser;
    const uint64_t length = clock_.nowNs() - startNs_;
    if (length > longestNs_) longestNs_ = length;
    if (how == WaitEnd::kDialog) ++dialogEnds_;
    // Long operations still count in longestNs_ and dialogEnds_, but stay out of the drive figures
    // below.
    if (longOperation_) {
        if (length > longestLongNs_) longestLongNs_ = length;
        return;
    }
    if (how == WaitEnd::kDrive && length > longestSinceNs_) longestSinceNs_ = length;
    if (how == WaitEnd::kDrive && length > longestDriveNs_) {
        longestDriveNs_ = length;
        longestDriveWhere_ = label_;
    }
}

ChannelTap::ChannelTap(platform::PortBus& bus, uint16_t base, uint16_t control, WaitLog& log)
    : bus_(bus), base_(base), control_(control), log_(log) {
    for (int i = 0; i < 8; ++i) {
        // Saved before the tap takes the port: target() forwards to it and the destructor
        // reattaches it.
        original_[i] = bus.deviceAt(static_cast<uint16_t>(base + i));
        bus.attach(static_cast<uint16_t>(base + i), 1, this);
    }
    original_[8] = bus.deviceAt(control);
    bus.attach(control, 1, this);
}

ChannelTap::~ChannelTap() {
    for (int i = 0; i < 8; ++i) bus_.attach(static_cast<uint16_t>(base_ + i), 1, original_[i]);
    bus_.attach(control_, 1, original_[8]);
}

platform::IoDevice* ChannelTap::target(uint16_t port) const {
    // Control is tested first because it may lie outside the base range; other ports must be base_
    // to base_ + 7, as the index is unchecked.
    return port == control_ ? original_[8] : original_[port - base_];
}

uint8_t ChannelTap::in8(uint16_t port) {
    // The value decides whether the wait goes on, so the device is read before logging.
    const uint8_t value = target(port)->in8(port);
    if (port == control_ || port == base_ + 7) {
        log_.statusRead(value);
    } else {
        log_.otherAccess();
    }
    return value;
}

void ChannelTap::out8(uint16_t port, uint8_t value) {
    // Logged before forwarding, so the time this access takes is not counted in the wait it ends.
    log_.otherAccess();
    target(port)->out8(port, value);
}

uint16_t ChannelTap::in16(uint16_t port) {
    log_.otherAccess();
    return target(port)->in16(port);
}

void ChannelTap::out16(uint16_t port, uint16_t value) {
    log_.otherAccess();
    target(port)->out16(port, value);
}

uint32_t ChannelTap::in32(uint16_t port) {
    log_.otherAccess();
    return target(port)->in32(port);
}

void ChannelTap::out32(uint16_t port, uint32_t value) {
    log_.otherAccess();
    target(port)->out32(port, value);
}

void ChannelTap::ins16(uint16_t port, uint16_t* dst, size_t count) {
    log_.otherAccess();
    target(port)->ins16(port, dst, count);
}

void ChannelTap::outs16(uint16_t port, const uint16_t* src, size_t count) {
    log_.otherAccess();
    target(port)->outs16(port, src, count);
}

void ChannelTap::ins32(uint16_t port, uint32_t* dst, size_t count) {
    log_.otherAccess();
    target(port)->ins32(port, dst, count);
}

void ChannelTap::outs32(uint16_t port, const uint32_t* src, size_t count) {
    log_.otherAccess();
    target(port)->outs32(port, src, count);
}
