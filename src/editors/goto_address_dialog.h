// F5 of the buffer viewer: jump to an address (or a 512-byte block, when addresses are shown
// relative to their block), optionally making it the start of every line.
#pragma once

class TBufferViewer;

void gotoAddress(TBufferViewer& viewer);
