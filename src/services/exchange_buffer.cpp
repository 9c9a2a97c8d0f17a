/*
 * Manages the one program-wide buffer, whose block pointers and used lengths its callers share.
 */
#include "services/exchange_buffer.h"

#include "xms/xms_block.h"

ExchangeBuffer exchangeBuffer;

void createExchangeBuffer() {
    for (int i = 0; i < ExchangeBuffer::kBlocks; ++i) {
        if (exchangeBuffer.blocks[i] == nullptr) {
            exchangeBuffer.blocks[i] = new XmsBlock(ExchangeBuffer::kBlockKb);
        }
        exchangeBuffer.bufferLength[i] = 0;
    }
}

void destroyExchangeBuffer() {
    for (int i = 0; i < ExchangeBuffer::kBlocks; ++i) {
        delete exchangeBuffer.blocks[i];
        // The null makes a second destroy harmless and lets a later create allocate again.
        exchangeBuffer.blocks[i] = nullptr;
        exchangeBuffer.bufferLength[i] = 0;
    }
}

bool exchangeBufferAvailable() {
    for (const XmsBlock* block : exchangeBuffer.blocks) {
        // A block object can exist without its memory, so the pointer alone proves nothing.
        if (block == nullptr || !block->allocated) return false;
    }
    return true;
}
