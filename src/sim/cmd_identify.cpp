// IDENTIFY DEVICE (ECh): the drive's template with everything that changes at run time (the
// maximum address, the switchable features, transfer modes, the security state) made current.
#include <algorithm>

#include "sim/command_table.h"
#include "sim/drive.h"
#include "sim/identify_commands.h"

namespace sim {

IdentifyWords currentIdentify(Drive& d) {
    IdentifyWords w = d.identifyTemplate();
    uint64_t sectors = d.address().sectors;
    uint32_t lba28 = static_cast<uint32_t>(std::min<uint64_t>(sectors, 0x0FFFFFFF));
    w[60] = static_cast<uint16_t>(lba28);
    w[61] = static_cast<uint16_t>(lba28 >> 16);
    if (bit(w[83], 10)) {
        for (unsigned i = 0; i < 4; ++i) w[100 + i] = static_cast<uint16_t>(sectors >> (16 * i));
    }
    // The CHS words follow the maximum address too (words 1, 54, 57-58).
    if (w[55] != 0 && w[56] != 0 && identifyDword(d.identifyTemplate(), 60) != lba28) {
        uint64_t cylinders = std::min<uint64_t>(lba28 / (w[55] * w[56]), 16383);
        w[1] = w[54] = static_cast<uint16_t>(cylinders);
        uint32_t chs = static_cast<uint32_t>(cylinders * w[55] * w[56]);
        w[57] = static_cast<uint16_t>(chs);
        w[58] = static_cast<uint16_t>(chs >> 16);
    }
    const FeatureState& f = d.features();
    setBit(w[85], 0, bit(w[82], 0) && d.smart().enabled());
    setBit(w[85], 1, d.security().enabled());
    setBit(w[85], 5, bit(w[82], 5) && f.writeCache);
    setBit(w[85], 6, bit(w[82], 6) && f.lookAhead);
    if (bit(w[83], 9)) {
        setBit(w[86], 9, f.aamEnabled);
        w[94] = static_cast<uint16_t>((w[94] & 0xFF00) | f.aamLevel);
    }
    if (bit(w[83], 3)) {
        setBit(w[86], 3, f.apmEnabled);
        if (f.apmEnabled) w[91] = static_cast<uint16_t>((w[91] & 0xFF00) | f.apmLevel);
    }
    w[63] =
        static_cast<uint16_t>((w[63] & 0x00FF) | (f.mwdmaMode >= 0 ? 0x100u << f.mwdmaMode : 0));
    w[88] = static_cast<uint16_t>((w[88] & 0x00FF) | (f.udmaMode >= 0 ? 0x100u << f.udmaMode : 0));
    if (d.security().supported()) {
        w[128] = d.security().identifyWord();
        w[92] = d.security().masterRevision();
    }
    if ((w[255] & 0xFF) == 0xA5) setIdentifyChecksum(w);
    return w;
}

void sendWords(Drive& d, const IdentifyWords& w) {
    uint8_t* out = d.buffer();
    for (unsigned i = 0; i < 256; ++i) {
        out[2 * i] = static_cast<uint8_t>(w[i]);
        out[2 * i + 1] = static_cast<uint8_t>(w[i] >> 8);
    }
    d.sendBlock(kSectorBytes, nullptr);
}

namespace {
void identifyDevice(Drive& d) {
    sendWords(d, currentIdentify(d));
}
}  // namespace

void addIdentifyCommands(CommandTable& t) {
    t.add(op::kIdentify, "IDENTIFY DEVICE", 0, identifyDevice);
}

}  // namespace sim
