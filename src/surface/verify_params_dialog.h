// The verify test's parameter dialog "Верификация секторов в LBA".
#pragma once

#include "surface/verify_scan.h"
#include "tv/tvtypes.h"

// Runs the dialog on `params`: cmOK, cmCancel, or cmYes for "Измерить среднюю скорость".
ushort runVerifyParamsDialog(VerifyParams& params);
