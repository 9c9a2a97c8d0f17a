// Moving data through the data register. Every transfer is bounded by the buffer it is given:
// a drive that keeps DRQ raised cannot make it write or read past the end.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kSectorBytes = 512;

// 16-bit transfers, the status register read before every word: while DRQ is set, one word
// (low byte first in memory), at most `capacity` bytes. Return the bytes moved.
size_t ataReadData(uint8_t* destination, size_t capacity);
size_t ataWriteData(const uint8_t* source, size_t capacity);

// 32-bit transfers of whole 512-byte blocks (128 doublewords each, no status read between
// them), each block followed by ataWaitNotBusy. `byteCount` / 512 blocks; the buffer must hold
// `byteCount` bytes. 1 when every block went through, 0 when a wait was abandoned.
int ataReadBlocks32(uint8_t* destination, size_t byteCount);
int ataWriteBlocks32(const uint8_t* source, size_t byteCount);
// The same as the read, with the data thrown away.
int ataSkipBlocks32(size_t blockCount);
