// "Подтверждение": the "Вы уверены?" question before an action that changes the drive.
#pragma once

#include <string>

#include "ata/identify_data.h"
#include "tv/tvtypes.h"

// cmOK when the user confirmed, cmCancel otherwise (Esc too).
ushort confirmAction();

// The same question for an action that destroys data or cannot be undone, naming the drive it
// is about to hit (`driveLine`, CP866: its model and serial number) on a wider dialog.
ushort confirmDestructiveAction(const std::string& driveLine);

// The destructive form for the current drive, named from a fresh IDENTIFY, which goes to
// `read` when given (all zero when it could not be read).
ushort confirmOnCurrentDrive(IdentifyData* read = nullptr);
