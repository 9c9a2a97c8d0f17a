// The drive erase through the security feature set: a temporary user password (the erase
// password setting), ERASE PREPARE, ERASE UNIT, and the removal of the password again whenever
// the erase does not end by itself, so the drive is never left locked by a password the user
// did not choose.
#pragma once

#include "drivecfg/security_commands.h"
#include "drivecfg/security_sector.h"

enum class FastEraseResult {
    kErased,           // "Стирание успешно завершено"
    kPasswordRefused,  // SET PASSWORD rejected: the drive keeps what it had
    kRemoved,          // the erase did not complete; the password was removed again
    kPasswordLeft,     // the removal failed: the user removes it by hand
};

// Everything after the confirmation: the steps from SET PASSWORD on, each outcome told through
// report(). `watch` shows and hides the window around the erase wait, which Esc ends.
FastEraseResult runFastErase(DriveHandle& drive, const SecuritySector& sector,
                             SecurityEraseWatch& watch);

// The password removal on its own: soft reset, SECURITY DISABLE PASSWORD with the sector.
FastEraseResult removeErasePassword(DriveHandle& drive, const SecuritySector& sector);
