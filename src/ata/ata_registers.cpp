/*
 * Puts command images into the task-file registers of the current channel, with the command byte
 * last because writing it starts the drive. The 28-bit commands go through a seven-byte block, the
 * 48-bit ones through paired register writes. Apart from ataSetFeatures, the functions return
 * without waiting for completion.
 */
#include "ata/ata_registers.h"

#include "ata/ata_wait.h"
#include "ata/channel.h"
#include "platform/pc.h"

void ataOutBlock(CommandBlock& block) {
    block[CommandBlock::kDeviceHead] |= channel.deviceSelect();
    for (int i = 0; i < CommandBlock::kSize; ++i) {
        outportb(channel.port(static_cast<uint16_t>(ata_port::kFeatures + i)), block[i]);
    }
}

void ataIssueLba48(uint16_t features, uint16_t count, uint64_t lba, uint8_t command) {
    // Picks one address byte: for LBA 0x0123456789AB the first round writes 45, 23, 01 to low, mid
    // and high, the second AB, 89, 67. Swapping the rounds would address another sector.
    auto byteOf = [lba](int shift) { return static_cast<uint8_t>(lba >> shift); };
    outportb(channel.port(ata_port::kFeatures), static_cast<uint8_t>(features >> 8));
    outportb(channel.port(ata_port::kFeatures), static_cast<uint8_t>(features));
    outportb(channel.port(ata_port::kSectorCount), static_cast<uint8_t>(count >> 8));
    outportb(channel.port(ata_port::kSectorCount), static_cast<uint8_t>(count));
    outportb(channel.port(ata_port::kLbaLow), byteOf(24));
    outportb(channel.port(ata_port::kLbaMid), byteOf(32));
    outportb(channel.port(ata_port::kLbaHigh), byteOf(40));
    outportb(channel.port(ata_port::kLbaLow), byteOf(0));
    outportb(channel.port(ata_port::kLbaMid), byteOf(8));
    outportb(channel.port(ata_port::kLbaHigh), byteOf(16));
    outportb(channel.port(ata_port::kDeviceHead),
             static_cast<uint8_t>(ata_device_head::kLbaMode | channel.deviceSelect()));
    outportb(channel.port(ata_port::kCommand), command);
}

void ataVerify28(uint32_t lba, uint8_t count) {
    CommandBlock block = kVerify28Template;
    block[CommandBlock::kSectorCount] = count;
    block.setLba28(lba);
    ataOutBlock(block);
}

void ataVerify48(uint64_t lba, uint16_t count) {
    ataIssueLba48(0, count, lba, ata_cmd::kReadVerifyExt);
}

int ataSetFeatures(uint8_t subcommand) {
    CommandBlock block = kSetFeaturesTemplate;
    block[CommandBlock::kFeatures] = subcommand;
    ataOutBlock(block);
    // Returns 1 once BSY is clear, without looking at ERR, so a rejected subcommand also gives 1.
    return ataWaitNotBusy();
}

void ataSoftReset(unsigned milliseconds) {
    outportb(channel.control, ata_control::kSrst | 0x08);  // bit 3: old drives expect it set
    delay(milliseconds);
    // Dropping SRST ends the reset; the caller must wait for the drive before the next command.
    outportb(channel.control, 0x08);
}
