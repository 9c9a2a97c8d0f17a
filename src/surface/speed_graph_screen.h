// The access-speed graph as the user runs it (cmSpeedGraph): the parameter dialog, the
// measurement window, the 640x480 graphics screen with its frame and curve, the screenshot, and
// the way back to the text screen.
#pragma once

#include <string>

#include "ata/identify_data.h"
#include "surface/speed_graph_scale.h"

class TProgram;

// The handler: the text UI is suspended around the graphics screen and redrawn whole after it.
void speedGraph(TProgram& app);

// The frame under the curve: grid, bands, axis labels, title, the panel with the drive's model,
// serial number and firmware, and the look-ahead state. Public for the tests of the frame.
void drawGraphFrame(const GraphScale& scale, const IdentifyData& id, bool readMode);
