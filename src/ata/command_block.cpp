/*
 * Splits an LBA across four register bytes, dropping bits 28-31 and leaving features, count and
 * command alone.
 */
#include "ata/command_block.h"

void CommandBlock::setLba28(uint32_t lba) {
    reg[kLbaLow] = static_cast<uint8_t>(lba);
    reg[kLbaMid] = static_cast<uint8_t>(lba >> 8);
    reg[kLbaHigh] = static_cast<uint8_t>(lba >> 16);
    reg[kDeviceHead] = static_cast<uint8_t>(((lba >> 24) & 0x0F) | ata_device_head::kLbaMode);
}
