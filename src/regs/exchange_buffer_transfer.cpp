#include "regs/exchange_buffer_transfer.h"

#include "ata/drive_handle.h"
#include "services/exchange_buffer.h"
#include "xms/xms_block.h"

namespace {

bool drqSet(DriveHandle& drive) {
    return (drive.status() & ata_status::kDrq) != 0;
}

// The BSY wait after each word; false when the user gave the command up.
bool bsyCleared(DriveHandle& drive) {
    return drive.waitOrAsk(DriveCondition::kNotBusy) == WaitResult::kReady;
}

uint16_t swapped(uint16_t word) {
    return static_cast<uint16_t>((word << 8) | (word >> 8));
}

}  // namespace

TransferResult receiveFromDrive(DriveHandle& drive, XmsBlock& block, bool swapBytes) {
    if (!drqSet(drive)) return {TransferEnd::kNoDrq, 0};
    uint32_t length = 0;
    while (drqSet(drive)) {
        // The drive is left with DRQ still raised: what it offers beyond is not taken.
        if (length >= ExchangeBuffer::kCapacity) return {TransferEnd::kBufferFull, length};
        const uint16_t word = drive.readData16();
        block.writeWord(length, swapBytes ? swapped(word) : word);
        length += 2;
        if (!bsyCleared(drive)) return {TransferEnd::kAbandoned, length};
    }
    return {TransferEnd::kDrqDropped, length};
}

TransferResult sendToDrive(DriveHandle& drive, XmsBlock& block, uint32_t length) {
    if (length > ExchangeBuffer::kCapacity) length = ExchangeBuffer::kCapacity;
    uint32_t position = 0;
    while (drqSet(drive)) {
        if (position >= length) return {TransferEnd::kBufferFull, position};
        drive.writeData16(block.readWord(position));
        position += 2;
        if (!bsyCleared(drive)) return {TransferEnd::kAbandoned, position};
    }
    return {TransferEnd::kDrqDropped, position};
}
