#include "services/exchange_buffer_file.h"

#include <cstdio>
#include <string>

#include "services/atomic_file_write.h"
#include "services/exchange_buffer.h"
#include "xms/xms_block.h"

BufferLoadResult loadBufferFromFile(XmsBlock& block, const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return {false, 0, false};
    uint32_t position = 0;
    unsigned char word[2];
    while (position < ExchangeBuffer::kCapacity) {
        const size_t got = std::fread(word, 1, 2, file);
        if (got == 0) break;
        // A last odd byte is stored but not counted: the length covers whole words only.
        const unsigned high = got == 2 ? word[1] : 0;
        block.writeWord(position, static_cast<uint16_t>(word[0] | (high << 8)));
        if (got < 2) break;
        position += 2;
    }
    const bool truncated = position == ExchangeBuffer::kCapacity && std::fgetc(file) != EOF;
    std::fclose(file);
    return {true, position, truncated};
}

bool saveBufferToFile(XmsBlock& block, uint32_t length, const char* path) {
    if (length > ExchangeBuffer::kCapacity) length = ExchangeBuffer::kCapacity;
    std::string bytes;
    bytes.reserve(length + 1);
    for (uint32_t offset = 0; offset < length; offset += 2) {
        const uint16_t word = block.readWord(offset);
        bytes.push_back(static_cast<char>(word & 0xFF));
        bytes.push_back(static_cast<char>(word >> 8));
    }
    return replaceFileAtomically(path, bytes);
}
