// The 256 words a drive returns for IDENTIFY DEVICE, and the values other windows take from them.
// The decoders here read a copy in memory; identify.h reads it from the drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ata/ata_codes.h"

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
// How many bits of `value` are set in a row from bit 0, at most `limit`: the transfer modes a
// mode word (63, 88) says are supported.
int identifyModeRun(unsigned value, int limit);
// The position of the lowest set bit among bits 0 .. count - 1 (the mode selected), or -1.
int identifyModeSelected(unsigned value, int count);
// The ATA major version of word 80: its highest set bit of 1..14 (drives since ATA-6 clear the
// obsolete low bits), 0 when the word is not reported (0000h or FFFFh).
int identifyAtaMajor(const IdentifyData& id);
