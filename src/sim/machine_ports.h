// The I/O ports the virtual PC's own devices decode (the interrupt controller, the timer, the
// CMOS clock, the serial ports, PCI configuration), so that a profile cannot put an ATA channel
// on top of them: the channel would be unreachable, or would take the port from the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct PortRange {
    uint32_t first = 0, count = 0;
    const char* owner = "";  // "COM1", "PCI configuration" ...
    bool contains(uint32_t port) const { return port >= first && port < first + count; }
    bool overlaps(const PortRange& other) const {
        return first < other.first + other.count && other.first < first + count;
    }
};

// The ranges of the machine's own devices, as platform::Machine attaches them.
const std::vector<PortRange>& machinePorts();
// "3F8h-3FFh", or "3F6h" for a single port.
std::string portRangeText(const PortRange& range);

}  // namespace sim
