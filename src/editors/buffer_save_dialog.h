// F2 of the buffer viewer: a region of the buffer saved as raw bytes or as a formatted dump.
#pragma once

#include "editors/dump_view_state.h"

class XmsBlock;

// The region offered starts at the shown line shift; a formatted dump takes the shown line width.
void bufferSaveDialog(XmsBlock& block, const DumpViewSettings& settings);
