// The "Скрытие дефектов" window around the hiding stage of the verify test.
#pragma once

#include "surface/defect_list.h"

class DriveHandle;

// Shows the window, runs hideDefects on `drive` for entries 0 .. count - 1, ends with "Скрытие
// дефектов закончено".
void runDefectHiding(DriveHandle& drive, DefectList& list, int count, double pass2Limit,
                     bool useTimeLimit);
