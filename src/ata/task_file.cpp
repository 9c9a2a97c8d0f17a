#include "ata/task_file.h"

namespace {
uint8_t byteOf(uint64_t value, int shift) {
    return static_cast<uint8_t>(value >> shift);
}
}  // namespace

TaskFile TaskFile::lba28(uint8_t command, uint32_t lba, uint8_t count, uint8_t features) {
    CommandBlock block;
    block[CommandBlock::kFeatures] = features;
    block[CommandBlock::kSectorCount] = count;
    block[CommandBlock::kCommand] = command;
    block.setLba28(lba);
    return of(block);
}

TaskFile TaskFile::lba48(uint8_t command, uint64_t lba, uint16_t count, uint16_t features) {
    TaskFile file;
    file.ext = true;
    file.features = byteOf(features, 0);
    file.hob.features = byteOf(features, 8);
    file.count = byteOf(count, 0);
    file.hob.count = byteOf(count, 8);
    file.lbaLow = byteOf(lba, 0);
    file.lbaMid = byteOf(lba, 8);
    file.lbaHigh = byteOf(lba, 16);
    file.hob.lbaLow = byteOf(lba, 24);
    file.hob.lbaMid = byteOf(lba, 32);
    file.hob.lbaHigh = byteOf(lba, 40);
    file.device = ata_device_head::kLbaMode;
    file.command = command;
    return file;
}

TaskFile TaskFile::of(const CommandBlock& block) {
    TaskFile file;
    file.features = block[CommandBlock::kFeatures];
    file.count = block[CommandBlock::kSectorCount];
    file.lbaLow = block[CommandBlock::kLbaLow];
    file.lbaMid = block[CommandBlock::kLbaMid];
    file.lbaHigh = block[CommandBlock::kLbaHigh];
    file.device = block[CommandBlock::kDeviceHead];
    file.command = block[CommandBlock::kCommand];
    return file;
}
