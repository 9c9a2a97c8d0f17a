// The buffer viewer over one exchange-buffer block and its used length.
#pragma once

#include <cstdint>

class XmsBlock;

// Runs the viewer "Дамп буфера" modally over the block; edits made in it stay in the buffer.
void showBufferViewer(XmsBlock& block, uint32_t length);
