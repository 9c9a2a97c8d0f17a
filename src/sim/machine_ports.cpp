/*
 * Keeps one table of the port ranges taken by built-in devices, created on first use, and formats
 * a range as hex text.
 */
#include "sim/machine_ports.h"

#include <cstdio>

#include "platform/machine.h"

namespace sim {

const std::vector<PortRange>& machinePorts() {
    using namespace platform::ports;
    static const std::vector<PortRange> ranges = {
        {kPicCommand, 2, "the interrupt controller"},
        {kPitChannel0, 4, "the timer"},
        {kCmosIndex, 2, "the CMOS clock"},
        {kCom2, 8, "COM2"},
        {kCom1, 8, "COM1"},
        {kPciAddress, 8, "PCI configuration"},
    };
    return ranges;
}

std::string portRangeText(const PortRange& range) {
    // Two eight-digit values with their punctuation and terminator need 20 bytes.
    char text[24];
    if (range.count <= 1) {
        std::snprintf(text, sizeof text, "%Xh", range.first);
    } else {
        // The end is inclusive: 40h with count 4 gives 40h-43h.
        std::snprintf(text, sizeof text, "%Xh-%Xh", range.first, range.first + range.count - 1);
    }
    return text;
}

}  // namespace sim
