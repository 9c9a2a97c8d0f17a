// IDENTIFY DEVICE (ECh): the drive's template with everything that changes at run time (the
// maximum address, the switchable features, transfer modes, the security state) made current.
#include <algorithm>
#include <optional>

#include "sim/command_table.h"
#include "sim/drive.h"
#include "sim/identify_commands.h"

namespace sim {

namespace {

bool checksumValid(const IdentifyWords& w) {
    if ((w[255] & 0xFF) != 0xA5) return false;
    uint8_t sum = 0;
    for (uint16_t word : w) sum = static_cast<uint8_t>(sum + (word & 0xFF) + (word >> 8));
    return sum == 0;
}

// Words 53-58: the current CHS translation and the capacity it reaches; word 1 follows the
// maximum address in the default translation (words 3 and 6).
void writeChsWords(Drive& d, IdentifyWords& w, uint32_t lba28) {
    const IdentifyWords& t = d.identifyTemplate();
    if (w[3] != 0 && w[6] != 0 && identifyDword(t, 60) != lba28) {
        uint64_t perCylinder = uint64_t{w[3]} * w[6];
        w[1] = static_cast<uint16_t>(std::min<uint64_t>(lba28 / perCylinder, 16383));
    }
    std::optional<ChsGeometry> chs = d.chsGeometry();
    setBit(w[53], 0, chs.has_value());
    if (!chs) {
        for (unsigned i = 54; i <= 58; ++i) w[i] = 0;
        return;
    }
    w[54] = static_cast<uint16_t>(chs->cylinders);
    w[55] = static_cast<uint16_t>(chs->heads);
    w[56] = static_cast<uint16_t>(chs->sectors);
    uint64_t capacity = chs->capacity();
    w[57] = static_cast<uint16_t>(capacity);
    w[58] = static_cast<uint16_t>(capacity >> 16);
}

}  // namespace

IdentifyWords liveIdentify(Drive& d) {
    IdentifyWords w = d.identifyTemplate();
    uint64_t sectors = d.address().sectors;
    uint32_t lba28 = static_cast<uint32_t>(std::min<uint64_t>(sectors, 0x0FFFFFFF));
    w[60] = static_cast<uint16_t>(lba28);
    w[61] = static_cast<uint16_t>(lba28 >> 16);
    if (bit(w[83], 10)) {
        for (unsigned i = 0; i < 4; ++i) w[100 + i] = static_cast<uint16_t>(sectors >> (16 * i));
    }
    writeChsWords(d, w, lba28);
    const FeatureState& f = d.features();
    // Word 59: bit 8 and the block size while multiple mode is set.
    unsigned multiple = f.multipleCount;
    w[59] = static_cast<uint16_t>((w[59] & 0xFE00) | (multiple ? 0x0100 | multiple : 0));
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
    return w;
}

IdentifyWords currentIdentify(Drive& d) {
    IdentifyWords w = liveIdentify(d);
    if (!d.identifyReplayed()) {
        if ((w[255] & 0xFF) == 0xA5) setIdentifyChecksum(w);
        return w;
    }
    // A replayed drive answers with the captured words wherever nothing has changed since power
    // on, word 255 included: a capture with a wrong checksum is replayed wrong. Only a capture
    // whose checksum was right gets a new one for what has changed.
    const IdentifyWords& captured = d.identifyTemplate();
    const IdentifyWords& atPowerOn = d.identifyAtPowerOn();
    bool changed = false;
    for (unsigned i = 0; i < 255; ++i) {
        if (w[i] == atPowerOn[i]) {
            w[i] = captured[i];
        } else {
            changed = changed || w[i] != captured[i];
        }
    }
    w[255] = captured[255];
    if (changed && checksumValid(captured)) setIdentifyChecksum(w);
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
