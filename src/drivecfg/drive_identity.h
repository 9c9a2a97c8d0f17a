// The drive named the way a destructive action's confirmation names it, so the user sees which
// drive the erase or the permanent limit is about to hit before agreeing.
#pragma once

#include <string>

#include "ata/identify_data.h"

// "<model>, S/N <serial>" (CP866, blanks trimmed) from IDENTIFY data.
std::string driveIdentityLine(const IdentifyData& id);

// The same read from the current drive now; "паспорт винта не прочитан" when IDENTIFY fails.
// The data read goes to `read` when given (all zero when IDENTIFY failed).
std::string currentDriveIdentityLine(IdentifyData* read = nullptr);
