/*
 * Copies raw bytes between a file and a block by way of a string in memory: a load has read the
 * file before the block changes, so a failed load leaves the block as it was. The block's used
 * length in the shared buffer is not touched; the caller gets it from the result or passes it in.
 */
#include "services/exchange_buffer_file.h"

#include <string>

#include "services/atomic_file_write.h"
#include "services/exchange_buffer.h"
#include "services/regular_file_read.h"
#include "xms/xms_block.h"

BufferLoadResult loadBufferFromFile(XmsBlock& block, const char* path) {
    const FileRead file = readRegularFile(path, ExchangeBuffer::kCapacity);
    if (file.status == FileReadStatus::kNotRegular) return {false, 0, false, true};
    if (file.status != FileReadStatus::kRead) return {false, 0, false};
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.bytes.data());
    const size_t size = file.bytes.size();
    for (size_t position = 0; position < size; position += 2) {
        // A last odd byte is stored but not counted: the length covers whole words only.
        const unsigned high = position + 1 < size ? bytes[position + 1] : 0;
        block.writeWord(static_cast<uint32_t>(position),
                        static_cast<uint16_t>(bytes[position] | (high << 8)));
    }
    // A 5-byte file writes words at 0, 2 and 4 but reports length 4.
    return {true, static_cast<uint32_t>(size & ~size_t{1}), file.longer};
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
