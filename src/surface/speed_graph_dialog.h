// The speed graph's parameter dialog "Выбор LBA".
#pragma once

#include "surface/speed_graph_params.h"
#include "tv/tvtypes.h"

// Runs the dialog on `params`: cmOK or cmCancel.
ushort runGraphParamsDialog(GraphParams& params);
