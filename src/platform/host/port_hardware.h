// The real I/O ports of the host PC, as a device the bus can route a channel to. The host
// machine asks for access to exactly the ports of the channel in use before it routes them
// here, and gives it back when the channel changes. Tests put a recording device in its place.
#pragma once

#include <cstdint>
#include <string>

#include "platform/port_bus.h"

namespace platform {

class PortHardware : public IoDevice {
  public:
    // Lets this thread reach ports [first, first + count). Empty on success, else why not.
    virtual std::string grant(uint16_t first, uint32_t count) = 0;
    virtual void revoke(uint16_t first, uint32_t count) = 0;
    // Whether a byte access is the processor's own IN or OUT instruction on the port, and
    // nothing else, so that the bus may make it without this device (a stand-in is not).
    virtual bool isProcessorPorts() const { return false; }
};

// inb/outb and their wider and string forms on x86 Linux, permitted with ioperm. The
// permission belongs to the thread that asked for it: the program's own thread, which is the
// one that opens the channel and drives it.
class DirectPortHardware final : public PortHardware {
  public:
    // Whether this process may be given port access at all (root with CAP_SYS_RAWIO, no kernel
    // lockdown), found out without touching a port.
    static std::string checkAccess();

    std::string grant(uint16_t first, uint32_t count) override;
    void revoke(uint16_t first, uint32_t count) override;
    bool isProcessorPorts() const override;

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
};

}  // namespace platform
