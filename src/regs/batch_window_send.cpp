/*
 * Issues the configured packet command and, once BSY has dropped and DRQ is set, feeds the packet
 * to the data port; if either check fails it returns first.
 */
#include "regs/batch_window_send.h"

#include "ata/ata_registers.h"
#include "ata/ata_wait.h"
#include "ata/channel.h"
#include "platform/pc.h"
#include "services/config.h"

BatchSendResult sendBatchPacket(const uint8_t packet[16], uint16_t packetLength) {
    CommandBlock block = configRecord.packetCommand;
    ataOutBlock(block);
    if (!ataWaitNotBusy()) return BatchSendResult::kAbandoned;
    if ((inportb(channel.statusPort) & ata_status::kDrq) == 0) return BatchSendResult::kNoDrq;
    for (int k = 0; k < kPacketWords; ++k) {
        // Bytes 12h, 34h go out as the word 3412h.
        outport(channel.base, static_cast<uint16_t>(packet[2 * k] | (packet[2 * k + 1] << 8)));
    }
    if (packetLength == 1) {
        for (int k = kPacketWords; k < kPaddedPacketWords; ++k) outport(channel.base, 0);
    }
    return BatchSendResult::kSent;
}
