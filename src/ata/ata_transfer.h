// Moving data through the data register. Every transfer is bounded by the buffer it is given:
// a drive that keeps DRQ raised cannot make it write or read past the end.
#pragma once

#include <cstddef>
#include <cstdint>

class DriveHandle;

constexpr size_t kSectorBytes = 512;

// 16-bit transfers, the status register read before every word: while DRQ is set, one word
// (low byte first in memory), at most `capacity` bytes. Return the bytes moved.
size_t ataReadData(DriveHandle& drive, uint8_t* destination, size_t capacity);
size_t ataReadData(uint8_t* destination, size_t capacity);
size_t ataWriteData(DriveHandle& drive, const uint8_t* source, size_t capacity);
size_t ataWriteData(const uint8_t* source, size_t capacity);

// 32-bit transfers of whole 512-byte blocks (128 doublewords each, no status read between
// them), each block followed by the handle's waitOrAsk for BSY (ataWaitNotBusy). `byteCount` /
// 512 blocks; the buffer must hold `byteCount` bytes. 1 when every block went through, 0 when a
// wait was abandoned.
int ataReadBlocks32(DriveHandle& drive, uint8_t* destination, size_t byteCount);
int ataReadBlocks32(uint8_t* destination, size_t byteCount);
int ataWriteBlocks32(DriveHandle& drive, const uint8_t* source, size_t byteCount);
int ataWriteBlocks32(const uint8_t* source, size_t byteCount);
// The same as the read, with the data thrown away.
int ataSkipBlocks32(size_t blockCount);

// The same skip for a caller that owns the screen (the speed graph under its graphics screen),
// where the "Ожидание BSY" dialog could not be seen: every wait is `tickLimit` BIOS ticks, and
// the status is looked at before each block, so a read that ends with ERR or offers no more
// data part way gives 0 instead of a run of floating-bus words taken for data. It starts right
// after the wait that ended with BSY clear once the command was written, and looks at the
// status that wait read (and then at each block's wait's) instead of reading it again.
int ataSkipBlocks32Within(DriveHandle& drive, size_t blockCount, uint32_t tickLimit);
int ataSkipBlocks32Within(size_t blockCount, uint32_t tickLimit);
