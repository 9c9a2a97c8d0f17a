/*
 * Moves sector data between memory and the data register in two ways. The 16-bit routines read the
 * status before each word and return the bytes moved. The 32-bit ones move whole blocks and wait
 * for BSY after each, without testing DRQ, so the caller must have issued the command and seen DRQ
 * first; only ataSkipBlocks32Within checks it for each block.
 */
#include "ata/ata_transfer.h"

#include <array>

#include "ata/drive_handle.h"

namespace {

constexpr size_t kDwordsPerBlock = kSectorBytes / 4;
using BlockWords = std::array<uint32_t, kDwordsPerBlock>;

bool drqSet(DriveHandle& drive) {
    return (drive.status() & ata_status::kDrq) != 0;
}

void readBlock(DriveHandle& drive, BlockWords& words) {
    drive.readData32(words.data(), words.size());
}

// The wait after each block of a 32-bit transfer.
bool notBusy(DriveHandle& drive) {
    return drive.waitOrAsk(DriveCondition::kNotBusy) == WaitResult::kReady;
}

// Data-port words are little-endian in memory whatever the host's byte order is.
void storeBlock(const BlockWords& words, uint8_t* out) {
    for (uint32_t w : words) {
        // The low byte goes first: 44332211h is stored as 11h 22h 33h 44h.
        for (int i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(w >> (8 * i));
    }
}

void loadBlock(const uint8_t* in, BlockWords& words) {
    for (uint32_t& w : words) {
        // The bytes are ORed in, so the word must start at zero; 11h 22h 33h 44h give 44332211h.
        w = 0;
        for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(*in++) << (8 * i);
    }
}

}  // namespace

size_t ataReadData(DriveHandle& drive, uint8_t* destination, size_t capacity) {
    size_t done = 0;
    // The room is tested first, so a full buffer costs no status read. An odd capacity leaves its
    // last byte unused: 5 moves at most 4 bytes.
    while (done + 2 <= capacity && drqSet(drive)) {
        const uint16_t word = drive.readData16();
        destination[done++] = static_cast<uint8_t>(word);
        destination[done++] = static_cast<uint8_t>(word >> 8);
    }
    return done;
}

size_t ataReadData(uint8_t* destination, size_t capacity) {
    return ataReadData(currentDrive(), destination, capacity);
}

size_t ataWriteData(DriveHandle& drive, const uint8_t* source, size_t capacity) {
    size_t done = 0;
    while (done + 2 <= capacity && drqSet(drive)) {
        const uint16_t word = static_cast<uint16_t>(source[done] | (source[done + 1] << 8));
        drive.writeData16(word);
        done += 2;
    }
    return done;
}

size_t ataWriteData(const uint8_t* source, size_t capacity) {
    return ataWriteData(currentDrive(), source, capacity);
}

int ataReadBlocks32(DriveHandle& drive, uint8_t* destination, size_t byteCount) {
    // Going through this array means the caller's byte buffer needs no doubleword alignment.
    BlockWords words;
    // A remainder is dropped: 1300 bytes make 2 blocks, and the last 276 bytes stay untouched.
    for (size_t block = 0; block < byteCount / kSectorBytes; ++block) {
        readBlock(drive, words);
        storeBlock(words, destination + block * kSectorBytes);
        // The block is stored before the wait, so it stays in the buffer even when the wait is
        // abandoned. ERR is not looked at; the caller checks the last status.
        if (!notBusy(drive)) return 0;
    }
    return 1;
}

int ataReadBlocks32(uint8_t* destination, size_t byteCount) {
    return ataReadBlocks32(currentDrive(), destination, byteCount);
}

int ataSkipBlocks32(size_t blockCount) {
    DriveHandle& drive = currentDrive();
    BlockWords words;
    for (size_t block = 0; block < blockCount; ++block) {
        // The data must be read even though it is dropped, because the drive goes on to the next
        // block only once this one has been taken.
        readBlock(drive, words);
        if (!notBusy(drive)) return 0;
    }
    return 1;
}

int ataSkipBlocks32Within(DriveHandle& drive, size_t blockCount, uint32_t tickLimit) {
    BlockWords words;
    for (size_t block = 0; block < blockCount; ++block) {
        const uint8_t status = drive.lastStatus();
        if ((status & ata_status::kErr) != 0 || (status & ata_status::kDrq) == 0) return 0;
        readBlock(drive, words);
        if (drive.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(tickLimit), EscStops::kNo) !=
            WaitResult::kReady) {
            return 0;
        }
    }
    // After the last block no more data is due, so a clear DRQ is normal here and only ERR
    // decides.
    return drive.lastShowedErr() ? 0 : 1;
}

int ataSkipBlocks32Within(size_t blockCount, uint32_t tickLimit) {
    return ataSkipBlocks32Within(currentDrive(), blockCount, tickLimit);
}

int ataWriteBlocks32(DriveHandle& drive, const uint8_t* source, size_t byteCount) {
    BlockWords words;
    for (size_t block = 0; block < byteCount / kSectorBytes; ++block) {
        loadBlock(source + block * kSectorBytes, words);
        drive.writeData32(words.data(), words.size());
        if (!notBusy(drive)) return 0;
    }
    return 1;
}

int ataWriteBlocks32(const uint8_t* source, size_t byteCount) {
    return ataWriteBlocks32(currentDrive(), source, byteCount);
}
