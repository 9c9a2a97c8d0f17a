// The 256 words a drive returns for IDENTIFY DEVICE, and the values other windows take from them.
// The decoders here read a copy in memory; identify.h reads it from the drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct IdentifyData {
    uint16_t word[256] = {};

    bool bit(int w, int b) const { return (word[w] >> b) & 1; }
    uint8_t low(int w) const { return word[w] & 0xFF; }
    uint8_t high(int w) const { return word[w] >> 8; }
    // Words w (low half) and w + 1.
    uint32_t dword(int w) const { return word[w] | uint32_t{word[w + 1]} << 16; }
    // Words w to w + 3, lowest first.
    uint64_t qword(int w) const { return dword(w) | uint64_t{dword(w + 2)} << 32; }
};
static_assert(sizeof(IdentifyData) == 512);

// Words that the program reads.
namespace idw {
constexpr int kSerial = 10, kSerialWords = 10;
constexpr int kFirmware = 23, kFirmwareWords = 4;
constexpr int kModel = 27, kModelWords = 20;
constexpr int kValidity = 53;  // bit 1: words 64-70 valid
constexpr int kCurCylinders = 54, kCurHeads = 55, kCurSectors = 56;
constexpr int kCurCapacity = 57;   // 57-58
constexpr int kLba28Sectors = 60;  // 60-61
constexpr int kMultiwordDma = 63;
constexpr int kAdvancedPio = 64;
constexpr int kMajorVersion = 80;
constexpr int kSupported82 = 82, kSupported83 = 83;
constexpr int kEnabled85 = 85;
constexpr int kUltraDma = 88;
constexpr int kAcoustic = 94;
constexpr int kLba48Sectors = 100;  // 100-103
constexpr int kSecurityStatus = 128;
}  // namespace idw

// Bits of words 82, 83 and 85.
namespace idbit {
constexpr int kSecurity = 1;        // 82 supported, 85 enabled
constexpr int kProtectedArea = 10;  // 82 supported, 85 enabled
constexpr int kAcoustic = 9;        // 83
constexpr int kLba48 = 10;          // 83
}  // namespace idbit

// IDENTIFY text is stored two characters to a word with the first in the high byte, so read
// byte-wise from memory every pair comes out reversed. From the start, while neither character
// of the pair is NUL, swap the pair; then end the text with a NUL where that stopped (an odd
// last character is dropped).
void swapIdentifyText(char* text);

// `words` words from `first` as the bytes lie in memory (low byte of each word first), followed
// by a NUL; `out` holds at least 2 * words + 1 bytes.
void identifyRawText(const IdentifyData& id, int first, int words, char* out);
// The same, put into reading order with swapIdentifyText.
std::string identifyText(const IdentifyData& id, int first, int words);

// Words 60-61: the sectors reachable with 28-bit commands.
uint32_t identifySectors(const IdentifyData& id);
// Words 100-103: the sectors reachable with 48-bit commands, all 48 bits of them.
uint64_t identifySectors48(const IdentifyData& id);
bool identifyHas48Bit(const IdentifyData& id);
// The sectors the drive offers now: the 48-bit count where the drive has 48-bit addressing and
// reports one, else words 60-61.
uint64_t identifyCapacity(const IdentifyData& id);
// The low byte of word 94, the current automatic acoustic management value.
uint16_t identifyAamValue(const IdentifyData& id);
// Word 128.
uint16_t identifySecurityStatus(const IdentifyData& id);
