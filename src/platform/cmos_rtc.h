// The CMOS RAM and real-time clock at ports 70h (index, bit 7 the NMI mask) and 71h (data). The
// time and date registers read, in BCD and 24-hour mode, the BiosClock's real-time clock, which
// follows the host's local time; writes to them are dropped, so nothing here can set a clock.
// The other bytes are plain RAM.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/bios_clock.h"
#include "platform/port_bus.h"

namespace platform {

class CmosRtc final : public IoDevice {
  public:
    explicit CmosRtc(const BiosClock& clock);

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;

  private:
    uint8_t readRegisterLocked(uint8_t index) const;

    const BiosClock& clock_;
    std::mutex mutex_;
    uint8_t index_ = 0;
    std::array<uint8_t, 128> ram_{};
};

}  // namespace platform
