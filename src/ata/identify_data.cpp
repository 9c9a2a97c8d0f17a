/*
 * Decodes a drive's IDENTIFY words into text, capacity, mode numbers and ATA version. Text is
 * unpacked low byte first, then swapped pair by pair, because ATA strings keep the first character
 * in the high byte.
 */
#include "ata/identify_data.h"

void swapIdentifyText(char* text) {
    char* p = text;
    // A NUL in either half ends the loop, and an odd last character is cut: "ABC" becomes "BA".
    while (p[0] != '\0' && p[1] != '\0') {
        const char first = p[0];
        p[0] = p[1];
        p[1] = first;
        p += 2;
    }
    *p = '\0';
}

void identifyRawText(const IdentifyData& id, int first, int words, char* out) {
    for (int i = 0; i < words; ++i) {
        out[2 * i] = static_cast<char>(id.low(first + i));
        out[2 * i + 1] = static_cast<char>(id.high(first + i));
    }
    out[2 * words] = '\0';
}

std::string identifyText(const IdentifyData& id, int first, int words) {
    // `words` must not exceed 256.
    char text[2 * 256 + 1];
    identifyRawText(id, first, words, text);
    swapIdentifyText(text);
    return text;
}

uint32_t identifySectors(const IdentifyData& id) {
    return id.dword(idw::kLba28Sectors);
}

uint64_t identifySectors48(const IdentifyData& id) {
    return id.qword(idw::kLba48Sectors) & 0xFFFF'FFFF'FFFFull;
}

bool identifyHas48Bit(const IdentifyData& id) {
    return id.bit(idw::kSupported83, idbit::kLba48);
}

uint64_t identifyCapacity(const IdentifyData& id) {
    const uint64_t sectors48 = identifySectors48(id);
    // A zero 48-bit count falls back to the 28-bit one.
    if (identifyHas48Bit(id) && sectors48 != 0) return sectors48;
    return identifySectors(id);
}

uint16_t identifyAamValue(const IdentifyData& id) {
    return id.low(idw::kAcoustic);
}

uint16_t identifySecurityStatus(const IdentifyData& id) {
    return id.word[idw::kSecurityStatus];
}

// Stops at the first clear bit: with limit 3, 0x07 gives 3 and 0x05 gives 1.
int identifyModeRun(unsigned value, int limit) {
    int n = 0;
    while (n < limit && ((value >> n) & 1)) ++n;
    return n;
}

int identifyModeSelected(unsigned value, int count) {
    // The lowest set bit wins; -1 means none.
    for (int i = 0; i < count; ++i) {
        if ((value >> i) & 1) return i;
    }
    return -1;
}

int identifyAtaMajor(const IdentifyData& id) {
    const uint16_t major = id.word[idw::kMajorVersion];
    if (major == 0x0000 || major == 0xFFFF) return 0;
    // The highest set bit wins: 0x01F0 gives 8.
    for (int n = 14; n >= 1; --n) {
        if ((major >> n) & 1) return n;
    }
    return 0;
}
