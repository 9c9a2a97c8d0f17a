// Watches how long the program polls the drive. A drive wait is a run of status reads (primary
// or alternate) that all read the same value, with no other access to the channel in between;
// it ends when the value changes, when the program touches another register, or when the program
// turns to the user (the BSY dialog, or a dialog waiting for keys). Taps sit on the ports of
// every channel and forward each access to the device behind. Lengths are machine time, on a
// clock that moves only with the program (support/manual_clock.h): a host that does not run the
// program for a while adds nothing to them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/port_bus.h"

enum class WaitEnd {
    kDrive,   // the drive answered or the program moved on by itself: must be within the bound
    kDialog,  // the BSY dialog came up
    kUser,    // the program waited for keys, or Esc was pressed to give up
};

class WaitLog {
  public:
    explicit WaitLog(platform::Clock& clock) : clock_(clock) {}

    void statusRead(uint8_t value);
    void otherAccess() { end(WaitEnd::kDrive); }
    void end(WaitEnd how);
    // Esc was pressed to give up while a wait ran: that wait was ended by the user.
    void userGaveUp() { userGaveUp_ = true; }
    void setLabel(std::string label) { label_ = std::move(label); }
    // The drive works for minutes by design (a captive self-test, an erase) while the program
    // shows it working and Esc ends the wait: such waits are kept apart.
    void setLongOperation(bool on) { longOperation_ = on; }

    // The longest wait that ended by itself, where it was, and the longest of all.
    uint64_t longestDriveWaitNs() const { return longestDriveNs_; }
    const std::string& longestDriveWaitWhere() const { return longestDriveWhere_; }
    uint64_t longestWaitNs() const { return longestNs_; }
    uint64_t waitsEndedByDialog() const { return dialogEnds_; }
    uint64_t longestLongOperationNs() const { return longestLongNs_; }
    // The longest wait that ended by itself since the last call.
    uint64_t takeLongestSinceLastNs() { return std::exchange(longestSinceNs_, 0); }

  private:
    platform::Clock& clock_;
    bool running_ = false;
    uint8_t value_ = 0;
    uint64_t startNs_ = 0;
    std::atomic<bool> userGaveUp_{false};
    std::string label_;
    bool longOperation_ = false;
    uint64_t longestDriveNs_ = 0, longestNs_ = 0, dialogEnds_ = 0, longestLongNs_ = 0,
             longestSinceNs_ = 0;
    std::string longestDriveWhere_;
};

class ChannelTap final : public platform::IoDevice {
  public:
    ChannelTap(platform::PortBus& bus, uint16_t base, uint16_t control, WaitLog& log);
    ~ChannelTap() override;
    ChannelTap(const ChannelTap&) = delete;
    ChannelTap& operator=(const ChannelTap&) = delete;

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;
    uint16_t in16(uint16_t port) override;
    void out16(uint16_t port, uint16_t value) override;
    uint32_t in32(uint16_t port) override;
    void out32(uint16_t port, uint32_t value) override;
    void ins16(uint16_t port, uint16_t* dst, size_t count) override;
    void outs16(uint16_t port, const uint16_t* src, size_t count) override;
    void ins32(uint16_t port, uint32_t* dst, size_t count) override;
    void outs32(uint16_t port, const uint32_t* src, size_t count) override;

  private:
    platform::IoDevice* target(uint16_t port) const;

    platform::PortBus& bus_;
    uint16_t base_, control_;
    WaitLog& log_;
    platform::IoDevice* original_[9] = {};  // base+0..7, control
};
