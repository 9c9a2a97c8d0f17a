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
    if ((w[idw::kIntegrity] & 0xFF) != kIdentifySignature) return false;
    uint8_t sum = 0;
    for (uint16_t word : w) sum = static_cast<uint8_t>(sum + (word & 0xFF) + (word >> 8));
    return sum == 0;
}

// Words 53-58: the current CHS translation and the capacity it reaches; word 1 follows the
// maximum address in the default translation (words 3 and 6).
void writeChsWords(Drive& d, IdentifyWords& w, uint32_t lba28) {
    const IdentifyWords& t = d.identifyTemplate();
    if (w[idw::kDefaultHeads] != 0 && w[idw::kDefaultSectorsPerTrack] != 0 &&
        identifyDword(t, idw::kLba28Sectors) != lba28) {
        uint64_t perCylinder = uint64_t{w[idw::kDefaultHeads]} * w[idw::kDefaultSectorsPerTrack];
        w[idw::kDefaultCylinders] =
            static_cast<uint16_t>(std::min<uint64_t>(lba28 / perCylinder, 16383));
    }
    std::optional<ChsGeometry> chs = d.chsGeometry();
    setBit(w[idw::kFieldValidity], idbit::kChsValid, chs.has_value());
    if (!chs) {
        for (unsigned i = 54; i <= 58; ++i) w[i] = 0;
        return;
    }
    w[idw::kCurrentCylinders] = static_cast<uint16_t>(chs->cylinders);
    w[idw::kCurrentHeads] = static_cast<uint16_t>(chs->heads);
    w[idw::kCurrentSectorsPerTrack] = static_cast<uint16_t>(chs->sectors);
    uint64_t capacity = chs->capacity();
    w[idw::kCurrentCapacity] = static_cast<uint16_t>(capacity);
    w[idw::kCurrentCapacity + 1] = static_cast<uint16_t>(capacity >> 16);
}

}  // namespace

IdentifyWords liveIdentify(Drive& d) {
    IdentifyWords w = d.identifyTemplate();
    uint64_t sectors = d.address().sectors;
    uint32_t lba28 = static_cast<uint32_t>(std::min<uint64_t>(sectors, 0x0FFFFFFF));
    w[idw::kLba28Sectors] = static_cast<uint16_t>(lba28);
    w[idw::kLba28Sectors + 1] = static_cast<uint16_t>(lba28 >> 16);
    if (bit(w[idw::kCommandSet2], idbit::kLba48)) {
        for (unsigned i = 0; i < 4; ++i) w[100 + i] = static_cast<uint16_t>(sectors >> (16 * i));
    }
    writeChsWords(d, w, lba28);
    const FeatureState& f = d.features();
    // Word 59: bit 8 and the block size while multiple mode is set.
    unsigned multiple = f.multipleCount;
    w[idw::kMultipleSetting] = static_cast<uint16_t>((w[idw::kMultipleSetting] & 0xFE00) |
                                                     (multiple ? 0x0100 | multiple : 0));
    setBit(w[idw::kEnabled1], idbit::kSmart,
           bit(w[idw::kCommandSet1], idbit::kSmart) && d.smart().enabled());
    setBit(w[idw::kEnabled1], idbit::kSecurity, d.security().enabled());
    setBit(w[idw::kEnabled1], idbit::kWriteCache,
           bit(w[idw::kCommandSet1], idbit::kWriteCache) && f.writeCache);
    setBit(w[idw::kEnabled1], idbit::kLookAhead,
           bit(w[idw::kCommandSet1], idbit::kLookAhead) && f.lookAhead);
    if (bit(w[idw::kCommandSet2], idbit::kAamSet)) {
        setBit(w[idw::kEnabled2], idbit::kAamSet, f.aamEnabled);
        w[idw::kAam] = static_cast<uint16_t>((w[idw::kAam] & 0xFF00) | f.aamLevel);
    }
    if (bit(w[idw::kCommandSet2], idbit::kApm)) {
        setBit(w[idw::kEnabled2], idbit::kApm, f.apmEnabled);
        if (f.apmEnabled)
            w[idw::kApmLevel] = static_cast<uint16_t>((w[idw::kApmLevel] & 0xFF00) | f.apmLevel);
    }
    w[idw::kMwdmaModes] =
        static_cast<uint16_t>((w[idw::kMwdmaModes] & 0x00FF) |
                              (f.mwdmaMode >= 0 ? 1u << (idbit::kModeSelected + f.mwdmaMode) : 0));
    w[idw::kUdmaModes] =
        static_cast<uint16_t>((w[idw::kUdmaModes] & 0x00FF) |
                              (f.udmaMode >= 0 ? 1u << (idbit::kModeSelected + f.udmaMode) : 0));
    if (d.security().supported()) {
        w[idw::kSecurityStatus] = d.security().identifyWord();
        w[idw::kMasterRevision] = d.security().masterRevision();
    }
    return w;
}

IdentifyWords currentIdentify(Drive& d) {
    IdentifyWords w = liveIdentify(d);
    if (!d.identifyReplayed()) {
        if ((w[idw::kIntegrity] & 0xFF) == kIdentifySignature) setIdentifyChecksum(w);
        return w;
    }
    // A replayed drive answers with the captured words wherever nothing has changed since power
    // on, word 255 included: a capture with a wrong checksum is replayed wrong. Only a capture
    // whose checksum was right gets a new one for what has changed.
    const IdentifyWords& captured = d.identifyTemplate();
    const IdentifyWords& atPowerOn = d.identifyAtPowerOn();
    bool changed = false;
    for (unsigned i = 0; i < idw::kIntegrity; ++i) {
        if (w[i] == atPowerOn[i]) {
            w[i] = captured[i];
        } else {
            changed = changed || w[i] != captured[i];
        }
    }
    w[idw::kIntegrity] = captured[idw::kIntegrity];
    if (changed && checksumValid(captured)) setIdentifyChecksum(w);
    return w;
}

void sendWords(Drive& d, const IdentifyWords& w) {
    uint8_t* out = d.buffer();
    for (unsigned i = 0; i < idw::kCount; ++i) {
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
