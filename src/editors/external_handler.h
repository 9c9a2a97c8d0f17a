// F6 of the buffer viewer: the user picks a program, the buffer is handed to it through
// buffer.bin and read back when it ends.
#pragma once

#include <cstdint>

class XmsBlock;

// The first `length` bytes of the block go out and come back. False when the user chose no
// program (nothing ran, the block is as it was).
bool runExternalHandler(XmsBlock& block, uint32_t length);
