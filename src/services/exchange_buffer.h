// The exchange buffer: two 512 KB blocks of extended memory through which the user moves what
// a hand-typed command offers on the data register, or what it asks for. Each block has its
// used length; content beyond it is never cleared. Words are little-endian: the byte at offset
// 2k is the low byte of word k, in the block as on the data register.
#pragma once

#include <cstdint>

class XmsBlock;

struct ExchangeBuffer {
    static constexpr uint16_t kBlockKb = 512;
    static constexpr uint32_t kCapacity = 524288;  // bytes in each block
    static constexpr int kBlocks = 2;

    XmsBlock* blocks[kBlocks] = {};
    uint32_t bufferLength[kBlocks] = {};
};

extern ExchangeBuffer exchangeBuffer;

// The application object's start-up: both blocks, both lengths 0. Blocks that are already
// there are kept.
void createExchangeBuffer();
// Shutdown and the register window's quit path: both blocks give their memory back.
void destroyExchangeBuffer();

// Both blocks got their memory: the buffer controls exist only then.
bool exchangeBufferAvailable();
