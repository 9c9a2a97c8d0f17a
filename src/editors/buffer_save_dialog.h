// F2 of the buffer viewer: a region of the buffer saved as raw bytes or as a formatted dump.
#pragma once

class TBufferViewer;

void bufferSaveDialog(TBufferViewer& viewer);
