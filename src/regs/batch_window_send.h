// Sending one batch packet: the packet command from the settings (ATAPI PACKET by default)
// starts a transfer, and the packet's 16 bytes go to the data register once the drive asks.
#pragma once

#include <cstdint>

class DriveHandle;

enum class BatchSendResult {
    kSent,
    kNoDrq,      // the drive did not ask for the packet; nothing was written to the data register
    kAbandoned,  // the user gave up the BSY wait; nothing was written to the data register
};

constexpr int kPacketWords = 8;
constexpr int kPaddedPacketWords = 256;  // packetLength 1: 512 bytes in all

// Writes packetCommand with the handle's device bit, waits for BSY to drop (the BSY time-out and
// its dialog), then sends the packet as eight words (byte 2k low, 2k+1 high), followed by 248
// zero words when `packetLength` is 1. Nothing is waited for or read afterwards.
BatchSendResult sendBatchPacket(DriveHandle& drive, const uint8_t packet[16],
                                uint16_t packetLength);
