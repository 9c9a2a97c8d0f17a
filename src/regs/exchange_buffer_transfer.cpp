/*
 * Moves words between the channel's data register and a block, polling DRQ before each word and
 * waiting for BSY to clear after it. The result tells why the loop ended and how many bytes had
 * moved by then.
 */
#include "regs/exchange_buffer_transfer.h"

#include "ata/ata_wait.h"
#include "ata/channel.h"
#include "platform/pc.h"
#include "services/exchange_buffer.h"
#include "xms/xms_block.h"

namespace {

bool drqSet() {
    return (inportb(channel.statusPort) & ata_status::kDrq) != 0;
}

uint16_t swapped(uint16_t word) {
    return static_cast<uint16_t>((word << 8) | (word >> 8));
}

}  // namespace

TransferResult receiveFromDrive(XmsBlock& block, bool swapBytes) {
    if (!drqSet()) return {TransferEnd::kNoDrq, 0};
    uint32_t length = 0;
    while (drqSet()) {
        // The drive is left with DRQ still raised: what it offers beyond is not taken.
        if (length >= ExchangeBuffer::kCapacity) return {TransferEnd::kBufferFull, length};
        const uint16_t word = inport(channel.base);
        block.writeWord(length, swapBytes ? swapped(word) : word);
        length += 2;
        // DRQ is meaningful only once BSY is clear, so this wait must come before the loop tests
        // it again.
        if (!ataWaitNotBusy()) return {TransferEnd::kAbandoned, length};
    }
    return {TransferEnd::kDrqDropped, length};
}

TransferResult sendToDrive(XmsBlock& block, uint32_t length) {
    if (length > ExchangeBuffer::kCapacity) length = ExchangeBuffer::kCapacity;
    uint32_t position = 0;
    while (drqSet()) {
        if (position >= length) return {TransferEnd::kBufferFull, position};
        // An odd length sends its last word whole: 5 bytes go out as three words and count as 6.
        outport(channel.base, block.readWord(position));
        position += 2;
        if (!ataWaitNotBusy()) return {TransferEnd::kAbandoned, position};
    }
    return {TransferEnd::kDrqDropped, position};
}
