// SET FEATURES (EFh): write cache, read look-ahead, automatic acoustic management, advanced
// power management, the transfer mode and reverting to power-on defaults. IDENTIFY reflects each
// (words 85, 86, 91, 94, 63 and 88).
#include "sim/command_table.h"
#include "sim/drive.h"

namespace sim {

namespace {

// Quieter acoustic levels slow the seeks down: 1.0 at FEh, 1.6 at 80h.
void applyAcousticLevel(Drive& d) {
    const FeatureState& f = d.features();
    double factor = 1.0;
    if (f.aamEnabled && f.aamLevel >= 0x80 && f.aamLevel < 0xFE)
        factor = 1.0 + 0.6 * (0xFE - f.aamLevel) / double(0xFE - 0x80);
    d.timing().setSeekFactor(factor);
}

// Subcommand 03h: the mode in the sector count, 00001nnn PIO flow control, 00100nnn multiword
// DMA, 01000nnn Ultra DMA; 00h/01h the default PIO mode.
bool setTransferMode(Drive& d, uint8_t value) {
    const IdentifyWords& w = d.identifyTemplate();
    FeatureState& f = d.features();
    unsigned mode = value & 7;
    switch (value >> 3) {
        case 0x00:
            if (mode > 1) return false;
            f.pioMode = -1;
            return true;
        case 0x01: {
            bool supported = mode <= 2 || (mode == 3 && bit(w[idw::kPioModes], idbit::kPio3)) ||
                             (mode == 4 && bit(w[idw::kPioModes], idbit::kPio4));
            if (!supported) return false;
            f.pioMode = static_cast<int>(mode);
            return true;
        }
        case 0x04:
            if (!bit(w[idw::kMwdmaModes], mode)) return false;
            f.mwdmaMode = static_cast<int>(mode);
            f.udmaMode = -1;
            return true;
        case 0x08:
            if (!bit(w[idw::kFieldValidity], idbit::kUdmaValid) || !bit(w[idw::kUdmaModes], mode))
                return false;
            f.udmaMode = static_cast<int>(mode);
            f.mwdmaMode = -1;
            return true;
        default:
            return false;
    }
}

bool setFeature(Drive& d) {
    const IdentifyWords& w = d.identifyTemplate();
    FeatureState& f = d.features();
    uint8_t level = d.taskFile().count;
    switch (d.taskFile().features) {
        case 0x02:
        case 0x82:
            if (!bit(w[idw::kCommandSet1], idbit::kWriteCache)) return false;
            f.writeCache = d.taskFile().features == 0x02;
            return true;
        case 0xAA:
        case 0x55:
            if (!bit(w[idw::kCommandSet1], idbit::kLookAhead)) return false;
            f.lookAhead = d.taskFile().features == 0xAA;
            return true;
        case 0x42:
            // 80h quietest .. FEh fastest; 00h is the vendor's choice; 01h-7Fh and FFh reserved.
            if (!bit(w[idw::kCommandSet2], idbit::kAamSet) || (level >= 0x01 && level <= 0x7F) ||
                level == 0xFF)
                return false;
            f.aamEnabled = true;
            f.aamLevel = level == 0 ? static_cast<uint8_t>(w[idw::kAam] >> 8) : level;
            applyAcousticLevel(d);
            return true;
        case 0xC2:
            if (!bit(w[idw::kCommandSet2], idbit::kAamSet)) return false;
            f.aamEnabled = false;
            applyAcousticLevel(d);
            return true;
        case 0x05:
            if (!bit(w[idw::kCommandSet2], idbit::kApm) || level == 0x00 || level == 0xFF)
                return false;
            f.apmEnabled = true;
            f.apmLevel = level;
            return true;
        case 0x85:
            if (!bit(w[idw::kCommandSet2], idbit::kApm)) return false;
            f.apmEnabled = false;
            return true;
        case 0x03:
            return setTransferMode(d, level);
        case 0x66:
            f.revertOnReset = false;
            return true;
        case 0xCC:
            f.revertOnReset = true;
            return true;
        default:
            return false;
    }
}

void setFeatures(Drive& d) {
    if (setFeature(d)) {
        d.complete();
    } else {
        d.abort();
    }
}

}  // namespace

void revertFeatures(Drive& d) {
    bool revert = d.features().revertOnReset;
    d.features() = d.defaultFeatures();
    d.features().revertOnReset = revert;
    applyAcousticLevel(d);
}

void addFeatureCommands(CommandTable& t) {
    t.add(op::kSetFeatures, "SET FEATURES", 0, setFeatures);
}

}  // namespace sim
