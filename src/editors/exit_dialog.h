// The "Выход" dialog both editors show when they are left with changes: cmOK ("Сохранить"),
// cmNo ("Hе сохранять") or cmCancel ("Отмена", stay in the editor).
#pragma once

#include "tv/tvtypes.h"

ushort askExitWithChanges();
