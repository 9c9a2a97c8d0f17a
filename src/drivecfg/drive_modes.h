// The three features the "Режимы" dialog switches with SET FEATURES: write cache, read
// look-ahead and advanced power management.
#pragma once

#include <cstdint>

#include "ata/identify_data.h"

class DriveHandle;

// The dialog's record: per feature 0 "Включить", 1 "Отключить".
struct DriveModesRecord {
    uint16_t writeCache = 0;
    uint16_t lookAhead = 0;
    uint16_t powerManagement = 0;
};

constexpr uint16_t kModeOn = 0, kModeOff = 1;

// What the drive has on now: write cache and look-ahead from IDENTIFY word 85, advanced power
// management from word 86 (shown off on a drive without the set, word 83 bit 3 clear).
DriveModesRecord driveModesFrom(const IdentifyData& id);

// The level SET FEATURES 05h asks for: the drive's current one (low byte of word 91) when it
// reports one, else FEh, the least saving. 00h and FFh are reserved, so never sent.
uint8_t powerManagementLevel(const IdentifyData& id);

enum class DriveModesResult {
    kSent,              // all sent and taken
    kAbandoned,         // a wait given up: the rest was not sent to a drive still busy
    kPowerRefused,      // the drive answered the power management switch with ERR
    kPowerUnsupported,  // "Включить" asked of a drive without the set: not sent
};

// Power management, then read look-ahead, then write cache, each sent whatever was changed
// (power management only to a drive that has the set). A refused power management switch does
// not stop the other two.
DriveModesResult sendDriveModes(DriveHandle& drive, const DriveModesRecord& modes,
                                const IdentifyData& id);
