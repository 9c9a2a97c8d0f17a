/*
 * Translates between IDENTIFY's enabled bits, the dialog's radio indexes and SET FEATURES
 * subcommands. The radio index runs opposite to the bit: a set bit becomes 0 (on) and a clear one
 * 1 (off).
 */
#include "drivecfg/drive_modes.h"

#include "ata/ata_registers.h"
#include "services/ata_codes.h"

namespace {

uint16_t shown(const IdentifyData& id, int bit) {
    return id.bit(idw::kEnabled85, bit) ? kModeOn : kModeOff;
}

uint8_t subcommand(uint16_t choice, uint8_t on, uint8_t off) {
    // Any value other than kModeOn selects the disabling subcommand.
    return choice == kModeOn ? on : off;
}

}  // namespace

DriveModesRecord driveModesFrom(const IdentifyData& id) {
    DriveModesRecord modes;
    modes.writeCache = shown(id, idbit::kWriteCache);
    modes.lookAhead = shown(id, idbit::kLookAhead);
    modes.powerManagement = shown(id, idbit::kPowerManagement);
    return modes;
}

int sendDriveModes(const DriveModesRecord& modes) {
    // The whole list is worked out before the first command goes out. With look-ahead at 1 and the
    // other two at 0, it holds enable APM, disable look-ahead, enable write cache.
    const uint8_t order[] = {
        subcommand(modes.powerManagement, ata_feature::kEnableApm, ata_feature::kDisableApm),
        subcommand(modes.lookAhead, ata_feature::kEnableReadLookAhead,
                   ata_feature::kDisableReadLookAhead),
        subcommand(modes.writeCache, ata_feature::kEnableWriteCache,
                   ata_feature::kDisableWriteCache),
    };
    for (uint8_t feature : order) {
        if (!ataSetFeatures(feature)) return 0;
    }
    return 1;
}
