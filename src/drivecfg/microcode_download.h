// DOWNLOAD MICROCODE of a firmware file: the file goes to the drive as 512-byte blocks, counted
// in the sector count (low byte) and LBA low (high byte) of the command, so a download holds 1
// to 65535 blocks. The dialog takes only files of whole blocks; here only whole blocks count.
#pragma once

#include <cstdint>
#include <cstdio>

class DriveHandle;

constexpr uint32_t kMaxMicrocodeBlocks = 0xFFFF;
constexpr uint8_t kMicrocodeTemporary = 0x01;  // for immediate, temporary use
constexpr uint8_t kMicrocodeSave = 0x07;       // download and save for future use

// The whole 512-byte blocks of the open file, counted by reading it; the file is rewound.
uint32_t microcodeBlockCount(std::FILE* file);

// Whether a download of `blocks` can be expressed in the command at all.
inline bool microcodeSizeAllowed(uint32_t blocks) {
    return blocks >= 1 && blocks <= kMaxMicrocodeBlocks;
}

// Follows the transfer: block `index` (from 0) of `total` is about to go.
class MicrocodeWatch {
  public:
    virtual ~MicrocodeWatch() = default;
    virtual void sendingBlock(uint32_t index, uint32_t total) {
        (void)index;
        (void)total;
    }
};

enum class MicrocodeResult {
    kDone,      // "Загрузка окончена"
    kRejected,  // the command itself: "Винт отверг команду"
    kFailed,  // a block rejected, a wait abandoned, the file short: "Ошибка загрузки"
    kBadSize,  // 0 or more than 65535 blocks: nothing was sent
};

// Sends the command and the `blocks` blocks of `file` (from where it stands).
MicrocodeResult sendMicrocode(DriveHandle& drive, std::FILE* file, uint32_t blocks,
                              bool onlyToMemory, MicrocodeWatch& watch);
