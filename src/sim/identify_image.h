// IDENTIFY DEVICE and IDENTIFY PACKET DEVICE data: built from a drive profile or taken whole from
// a hex file, and the helpers that read and write its text fields and checksum.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sim/identify_words.h"
#include "sim/profile.h"

namespace sim {

using IdentifyWords = std::array<uint16_t, idw::kCount>;

// The IDENTIFY DEVICE data a drive with this profile returns after power on.
IdentifyWords buildAtaIdentify(const DriveProfile& drive);
// The most sectors per DRQ block of READ/WRITE MULTIPLE a drive of this profile offers.
unsigned multipleSectors(const DriveProfile& drive);
// The IDENTIFY PACKET DEVICE data of an ATAPI CD/DVD device.
IdentifyWords buildPacketIdentify(const DriveProfile& drive);

// Text fields hold two characters per word, the first in the high byte, padded with blanks.
void setIdentifyText(IdentifyWords& words, unsigned first, unsigned wordCount,
                     const std::string& text);
std::string identifyText(const IdentifyWords& words, unsigned first, unsigned wordCount);

// Word 255: A5h in the low byte and the checksum that makes all 512 bytes sum to zero.
void setIdentifyChecksum(IdentifyWords& words);

inline bool bit(uint16_t word, unsigned n) {
    return (word >> n) & 1u;
}
inline void setBit(uint16_t& word, unsigned n, bool on) {
    word = static_cast<uint16_t>(on ? (word | (1u << n)) : (word & ~(1u << n)));
}
inline uint32_t identifyDword(const IdentifyWords& w, unsigned first) {
    return w[first] | (static_cast<uint32_t>(w[first + 1]) << 16);
}
inline uint64_t identifyQword(const IdentifyWords& w, unsigned first) {
    return identifyDword(w, first) | (static_cast<uint64_t>(identifyDword(w, first + 2)) << 32);
}

}  // namespace sim
