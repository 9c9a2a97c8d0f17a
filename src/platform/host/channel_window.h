// The ports of the channel in use, as the bus sees them on the host PC. An access reaches the
// real ports only when every byte it covers lies in the channel: a 16-bit read of the control
// port (3F6h) would also read 3F7h, which belongs to the floppy controller, and a 32-bit access
// at base+6 would reach base+8 and base+9. Such an access reads as the floating bus and its
// write is dropped, before the CPU could be asked for it; the permission bitmap would stop it
// too, but only by killing the process with SIGSEGV.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/port_hardware.h"

namespace platform {

struct PortRange {
    uint16_t first;
    uint32_t count;
};

class ChannelWindow final : public IoDevice {
  public:
    explicit ChannelWindow(PortHardware& hardware) : hardware_(hardware) {}

    void setRanges(std::vector<PortRange> ranges) { ranges_ = std::move(ranges); }
    // The status and alternate status ports. A read of either that finds BSY set is followed by
    // the processor's spin-wait hint: it costs a few dozen clocks against the microsecond of an
    // I/O read, so the poll is no slower, and the core (or its hyper-thread twin) idles meanwhile.
    void setStatusPorts(uint16_t status, uint16_t alternateStatus) {
        statusPort_ = status;
        alternateStatusPort_ = alternateStatus;
    }
    const std::vector<PortRange>& ranges() const { return ranges_; }
    // Whether every byte of an access of `width` bytes at `port` lies in the channel.
    bool covers(uint16_t port, unsigned width) const;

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
    PortHardware& hardware_;
    std::vector<PortRange> ranges_;
    uint16_t statusPort_ = 0, alternateStatusPort_ = 0;
};

}  // namespace platform
