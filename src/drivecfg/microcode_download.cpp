/*
 * Streams a firmware file to the drive in 512-byte blocks. The counter reads the file to its end
 * and rewinds it, so its result can go straight to the sender, which reads on from where the file
 * stands. The sender issues the command once, then hands over a block for each data request.
 */
#include "drivecfg/microcode_download.h"

#include <array>

#include "ata/ata_registers.h"
#include "ata/ata_transfer.h"
#include "ata/ata_wait.h"
#include "drivecfg/drive_command.h"
#include "services/ata_codes.h"

uint32_t microcodeBlockCount(std::FILE* file) {
    std::array<uint8_t, kSectorBytes> block;
    uint32_t blocks = 0;
    while (std::fread(block.data(), 1, block.size(), file) == block.size()) ++blocks;
    std::rewind(file);
    return blocks;
}

MicrocodeResult sendMicrocode(std::FILE* file, uint32_t blocks, bool onlyToMemory,
                              MicrocodeWatch& watch) {
    if (!microcodeSizeAllowed(blocks)) return MicrocodeResult::kBadSize;
    // The count is split over two registers: 300 blocks (012Ch) put 2Ch in the sector count and
    // 01h in LBA low.
    CommandBlock block{{onlyToMemory ? kMicrocodeTemporary : kMicrocodeSave,
                        static_cast<uint8_t>(blocks), static_cast<uint8_t>(blocks >> 8), 0x00, 0x00,
                        ata_device_head::kObsolete, ata_cmd::kDownloadMicrocode}};
    ataOutBlock(block);
    if (!ataWaitNotBusy()) return MicrocodeResult::kFailed;
    // An error before any data has gone means the command itself was refused; later trouble counts
    // as a failed transfer.
    if (driveReportsError()) return MicrocodeResult::kRejected;
    std::array<uint8_t, kSectorBytes> data;
    for (uint32_t j = 0; j < blocks; ++j) {
        if (std::fread(data.data(), 1, data.size(), file) != data.size())
            return MicrocodeResult::kFailed;
        watch.sendingBlock(j, blocks);
        if (!ataWaitDrq()) return MicrocodeResult::kFailed;
        if (!ataWriteBlocks32(data.data(), data.size())) return MicrocodeResult::kFailed;
        if (!driveFinishedCleanly()) return MicrocodeResult::kFailed;
    }
    return MicrocodeResult::kDone;
}
