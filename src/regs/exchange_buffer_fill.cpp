/*
 * Writes the two fill patterns into a block from offset 0, one word by word and the other through
 * a 512-byte image. Neither checks the block's capacity, so the caller must do it first.
 */
#include "regs/exchange_buffer_fill.h"

#include <cstring>

#include "xms/xms_block.h"

void fillBufferWithCode(XmsBlock& block, uint32_t length, uint8_t fill) {
    const uint16_t word = static_cast<uint16_t>(fill | (fill << 8));
    for (uint32_t offset = 0; offset < length; offset += 2) block.writeWord(offset, word);
}

uint32_t fillBufferWithBlocks(XmsBlock& block, uint32_t length, uint8_t fill) {
    uint8_t image[kFillBlockBytes];
    std::memset(image, fill, sizeof image);
    std::memcpy(image + 16, "* MORV *", 8);
    image[24] = 0;
    // A partial last block is dropped: 1300 becomes 1024, two blocks, and anything under 512
    // writes nothing.
    length -= length % kFillBlockBytes;
    for (uint32_t n = 0; n * kFillBlockBytes < length; ++n) {
        image[0] = static_cast<uint8_t>(n);
        image[1] = static_cast<uint8_t>(n >> 8);
        image[2] = static_cast<uint8_t>(n >> 16);
        image[3] = static_cast<uint8_t>(n >> 24);
        block.writeBlock(n * kFillBlockBytes, image, sizeof image);
    }
    return length;
}
