// The data-register loops between the drive and one exchange-buffer block. Both are bounded
// twice: by the block's capacity, and by the BSY wait after every word (the BSY time-out and its
// dialog), whose "Прервать" stops the loop with what was moved so far kept.
#pragma once

#include <cstdint>

class DriveHandle;
class XmsBlock;

enum class TransferEnd {
    kDrqDropped,  // the drive has nothing more to give or take
    kNoDrq,       // receive only: the drive offered no data at all
    kBufferFull,  // receive: the drive still offers data; send: the buffer is used up
    kAbandoned,   // the user gave up a BSY wait
};

struct TransferResult {
    TransferEnd end;
    uint32_t bytes;  // moved; for a receive also the block's new used length
};

// Takes words from the data register while the drive shows DRQ, storing them from offset 0;
// `swapBytes` exchanges the two bytes of each word first.
TransferResult receiveFromDrive(DriveHandle& drive, XmsBlock& block, bool swapBytes);

// Gives the first `length` bytes (whole words) to the data register while the drive shows DRQ.
TransferResult sendToDrive(DriveHandle& drive, XmsBlock& block, uint32_t length);
