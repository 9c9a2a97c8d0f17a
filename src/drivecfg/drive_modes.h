// The three features the "Режимы" dialog switches with SET FEATURES: write cache, read
// look-ahead and power management.
#pragma once

#include <cstdint>

#include "ata/identify_data.h"

// The dialog's record: per feature 0 "Включить", 1 "Отключить".
struct DriveModesRecord {
    uint16_t writeCache = 0;
    uint16_t lookAhead = 0;
    uint16_t powerManagement = 0;
};

constexpr uint16_t kModeOn = 0, kModeOff = 1;

// What the drive has on now, from IDENTIFY word 85.
DriveModesRecord driveModesFrom(const IdentifyData& id);

// Power management, then read look-ahead, then write cache, each sent whatever was changed.
// 1 when all three were sent; 0 when the user abandoned a wait (the rest is not sent to a drive
// still busy).
int sendDriveModes(const DriveModesRecord& modes);
