// The commands of the register window's buttons and of the dialogs it opens.
#pragma once

#include "tv/tvtypes.h"

inline constexpr ushort cmCreateBuffer = 274, cmBatchCommands = 281;
inline constexpr ushort cmSendRegisters = 300, cmReadRegisters = 301, cmReceiveBuffer = 302,
                        cmSendBuffer = 303, cmViewBuffer = 304, cmLoadBuffer = 305,
                        cmSaveBuffer = 306, cmSaveCommand = 307, cmDeleteCommand = 308,
                        cmLoadCommand = 309, cmExecuteCommand = 310;
