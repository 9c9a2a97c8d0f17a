/*
 * Turns IDENTIFY bits into the dialog's record, and the record back into SET FEATURES commands.
 * sendDriveModes needs the IDENTIFY data as well as the record, because it decides whether power
 * management can be sent and at which level. A power management problem is kept in the result
 * while the other two commands go out, and a failure of either of those replaces it.
 */
#include "drivecfg/drive_modes.h"

#include "ata/ata_codes.h"
#include "ata/ata_registers.h"
#include "drivecfg/drive_command.h"

namespace {

constexpr uint8_t kLeastSavingLevel = 0xFE;

// kModeOn is 0, so a set bit gives 0 and a clear one 1: the positions of the radio buttons.
uint16_t shown(const IdentifyData& id, int word, int bit) {
    return id.bit(word, bit) ? kModeOn : kModeOff;
}

uint8_t subcommand(uint16_t choice, uint8_t on, uint8_t off) {
    return choice == kModeOn ? on : off;
}

bool hasPowerManagement(const IdentifyData& id) {
    return id.bit(idw::kSupported83, idbit::kApm);
}

}  // namespace

DriveModesRecord driveModesFrom(const IdentifyData& id) {
    DriveModesRecord modes;
    modes.writeCache = shown(id, idw::kEnabled85, idbit::kWriteCache);
    modes.lookAhead = shown(id, idw::kEnabled85, idbit::kLookAhead);
    modes.powerManagement =
        hasPowerManagement(id) ? shown(id, idw::kEnabled86, idbit::kApm) : kModeOff;
    return modes;
}

uint8_t powerManagementLevel(const IdentifyData& id) {
    // The cast keeps the low byte: 4080h gives level 80h, while 4000h and 40FFh both end as FEh.
    const auto level = static_cast<uint8_t>(id.word[idw::kApmLevel]);
    return level == 0x00 || level == 0xFF ? kLeastSavingLevel : level;
}

DriveModesResult sendDriveModes(DriveHandle& drive, const DriveModesRecord& modes,
                                const IdentifyData& id) {
    DriveModesResult result = DriveModesResult::kSent;
    if (hasPowerManagement(id)) {
        // The enable carries its level in the sector count; the disable ignores the count.
        TaskFile file = TaskFile::of(kSetFeaturesTemplate);
        file.features =
            subcommand(modes.powerManagement, ata_feature::kEnableApm, ata_feature::kDisableApm);
        if (modes.powerManagement == kModeOn) file.count = powerManagementLevel(id);
        // Not sent through sendCommand, whose 0 would not tell an abandoned wait, which must stop
        // everything, from ERR, which must not.
        drive.issue(file);
        if (drive.waitOrAsk(DriveCondition::kNotBusy) != WaitResult::kReady)
            return DriveModesResult::kAbandoned;
        if (drive.endedWithErr()) result = DriveModesResult::kPowerRefused;
    } else if (modes.powerManagement == kModeOn) {
        result = DriveModesResult::kPowerUnsupported;
    }
    const uint8_t rest[] = {
        subcommand(modes.lookAhead, ata_feature::kEnableReadLookAhead,
                   ata_feature::kDisableReadLookAhead),
        subcommand(modes.writeCache, ata_feature::kEnableWriteCache,
                   ata_feature::kDisableWriteCache),
    };
    for (uint8_t feature : rest) {
        if (!ataSetFeatures(drive, feature)) return DriveModesResult::kAbandoned;
    }
    return result;
}
