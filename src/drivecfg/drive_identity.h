// The drive named the way a destructive action's confirmation names it, so the user sees which
// drive the erase or the permanent limit is about to hit before agreeing.
#pragma once

#include <string>

#include "ata/identify_data.h"

class DriveHandle;

// "<model>, S/N <serial>" (CP866, blanks trimmed) from IDENTIFY data.
std::string driveIdentityLine(const IdentifyData& id);

// The same read from `drive` now (no BSY dialog: the bounded wait alone); "паспорт винта не
// прочитан" when IDENTIFY fails. The data read goes to `read` when given (all zero when IDENTIFY
// failed).
std::string readDriveIdentityLine(DriveHandle& drive, IdentifyData* read = nullptr);
