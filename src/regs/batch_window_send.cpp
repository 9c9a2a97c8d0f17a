#include "regs/batch_window_send.h"

#include <cstring>

#include "ata/command_block.h"
#include "ata/drive_handle.h"
#include "services/config.h"

BatchSendResult sendBatchPacket(DriveHandle& drive, const uint8_t packet[16],
                                uint16_t packetLength) {
    CommandBlock block;
    std::memcpy(block.reg, configRecord.packetCommand, CommandBlock::kSize);
    drive.issue(TaskFile::of(block));
    if (drive.waitOrAsk(DriveCondition::kNotBusy) != WaitResult::kReady) {
        return BatchSendResult::kAbandoned;
    }
    if ((drive.status() & ata_status::kDrq) == 0) return BatchSendResult::kNoDrq;
    for (int k = 0; k < kPacketWords; ++k) {
        drive.writeData16(static_cast<uint16_t>(packet[2 * k] | (packet[2 * k + 1] << 8)));
    }
    if (packetLength == 1) {
        for (int k = kPacketWords; k < kPaddedPacketWords; ++k) drive.writeData16(0);
    }
    return BatchSendResult::kSent;
}
