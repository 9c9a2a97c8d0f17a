// Exchange-buffer blocks to and from raw binary files (*.bin).
#pragma once

#include <cstdint>

class XmsBlock;

struct BufferLoadResult {
    bool opened;
    uint32_t length;          // bytes of whole words taken: the file length rounded down to even
    bool truncated;           // the file is longer than the block; only its first 512 KB were taken
    bool notRegular = false;  // a folder, FIFO or device: refused, nothing read (opened false)
};

// Reads the file into the block from offset 0, word by word, up to the block's capacity. Only
// a regular file is read, and never more than the capacity.
BufferLoadResult loadBufferFromFile(XmsBlock& block, const char* path);

// Writes the first `length` bytes of the block, in whole words (an odd length gets one byte
// more), replacing the file only once every byte is written. False when it could not be written;
// an existing file is then left as it was.
bool saveBufferToFile(XmsBlock& block, uint32_t length, const char* path);
