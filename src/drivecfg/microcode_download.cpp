#include "drivecfg/microcode_download.h"

#include <array>

#include "ata/ata_codes.h"
#include "ata/ata_transfer.h"
#include "drivecfg/drive_command.h"

uint32_t microcodeBlockCount(std::FILE* file) {
    std::array<uint8_t, kSectorBytes> block;
    uint32_t blocks = 0;
    while (std::fread(block.data(), 1, block.size(), file) == block.size()) ++blocks;
    std::rewind(file);
    return blocks;
}

MicrocodeResult sendMicrocode(DriveHandle& drive, std::FILE* file, uint32_t blocks,
                              bool onlyToMemory, MicrocodeWatch& watch) {
    if (!microcodeSizeAllowed(blocks)) return MicrocodeResult::kBadSize;
    TaskFile command;
    command.features = onlyToMemory ? kMicrocodeTemporary : kMicrocodeSave;
    command.count = static_cast<uint8_t>(blocks);
    command.lbaLow = static_cast<uint8_t>(blocks >> 8);
    command.device = ata_device_head::kObsolete;
    command.command = ata_cmd::kDownloadMicrocode;
    drive.issue(command);
    if (drive.waitOrAsk(DriveCondition::kNotBusy) != WaitResult::kReady)
        return MicrocodeResult::kFailed;
    if (drive.endedWithErr()) return MicrocodeResult::kRejected;
    std::array<uint8_t, kSectorBytes> data;
    for (uint32_t j = 0; j < blocks; ++j) {
        if (std::fread(data.data(), 1, data.size(), file) != data.size())
            return MicrocodeResult::kFailed;
        watch.sendingBlock(j, blocks);
        if (!driveAsksForData(drive)) return MicrocodeResult::kFailed;
        if (!ataWriteBlocks32(drive, data.data(), data.size())) return MicrocodeResult::kFailed;
        if (!driveFinishedCleanly(drive)) return MicrocodeResult::kFailed;
    }
    return MicrocodeResult::kDone;
}
