#include "drivecfg/acoustic_level.h"

#include <cstdio>

#include "ata/ata_codes.h"
#include "drivecfg/drive_command.h"

namespace {

constexpr char kMiddleDefault[] = "c0";

}  // namespace

bool acousticLevelUsable(uint16_t value) {
    // FFFFh and FFh need tests of their own, since both would pass the lower bound.
    return value != 0xFFFF && value >= kAcousticQuietest && value != 0xFF;
}

void initialAcousticChoice(uint16_t value, uint16_t& index, char text[3]) {
    if (value == kAcousticQuietest || value == kAcousticLoudest) {
        index = value == kAcousticQuietest ? kAcousticMinimum : kAcousticMaximum;
        // The middle field gets a level even here, so a user who switches to the middle choice
        // starts from C0h.
        std::snprintf(text, 3, "%s", kMiddleDefault);
        return;
    }
    index = kAcousticMiddle;
    std::snprintf(text, 3, "%02x", value & 0xFFu);
}

bool acousticLevelOf(uint16_t index, const char* text, uint8_t& level) {
    if (index == kAcousticMaximum) {
        level = kAcousticLoudest;
        return true;
    }
    if (index == kAcousticMinimum) {
        level = kAcousticQuietest;
        return true;
    }
    unsigned value = 0;
    // On failure `level` keeps whatever the caller had in it.
    if (std::sscanf(text, "%x", &value) != 1) return false;
    level = static_cast<uint8_t>(value);
    return true;
}

int sendAcousticLevel(DriveHandle& drive, uint8_t level) {
    TaskFile file = TaskFile::of(kSetFeaturesTemplate);
    file.features = ata_feature::kEnableAam;
    file.count = level;
    return sendCommand(drive, file);
}
