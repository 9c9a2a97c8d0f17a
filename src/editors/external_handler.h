// F6 of the buffer viewer: the user picks a program, the buffer is handed to it through
// buffer.bin and read back when it ends.
#pragma once

class TBufferViewer;

void runExternalHandler(TBufferViewer& viewer);
