#include "sim/identify_image.h"

#include <algorithm>

namespace sim {

void setIdentifyText(IdentifyWords& words, unsigned first, unsigned wordCount,
                     const std::string& text) {
    for (unsigned i = 0; i < wordCount; ++i) {
        auto at = [&](size_t k) -> uint8_t {
            return k < text.size() ? static_cast<uint8_t>(text[k]) : uint8_t{' '};
        };
        words[first + i] = static_cast<uint16_t>((at(2 * i) << 8) | at(2 * i + 1));
    }
}

std::string identifyText(const IdentifyWords& words, unsigned first, unsigned wordCount) {
    std::string text;
    for (unsigned i = 0; i < wordCount; ++i) {
        text.push_back(static_cast<char>(words[first + i] >> 8));
        text.push_back(static_cast<char>(words[first + i] & 0xFF));
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

void setIdentifyChecksum(IdentifyWords& words) {
    words[255] = 0x00A5;
    uint8_t sum = 0;
    for (unsigned i = 0; i < 255; ++i)
        sum = static_cast<uint8_t>(sum + (words[i] & 0xFF) + (words[i] >> 8));
    sum = static_cast<uint8_t>(sum + 0xA5);
    words[255] = static_cast<uint16_t>(0x00A5 | (static_cast<uint8_t>(-sum) << 8));
}

namespace {

// Bits 0..n set: the modes a drive supports up to its highest.
uint16_t modesUpTo(int highest) {
    return highest < 0 ? 0 : static_cast<uint16_t>((1u << (highest + 1)) - 1);
}

// Major version word: ATA-1 .. ATA-n, with the obsolete ATA-1..3 bits as drives of that era set
// them.
uint16_t majorVersion(int highest) {
    highest = std::clamp(highest, 1, 14);
    return static_cast<uint16_t>(((1u << (highest + 1)) - 1) & ~1u);
}

}  // namespace

unsigned multipleSectors(const DriveProfile& d) {
    if (d.multipleMax >= 0) return static_cast<unsigned>(d.multipleMax);
    return d.ataMajor >= 4 ? 16 : 0;  // mandatory from ATA-4 on, optional before
}

IdentifyWords buildAtaIdentify(const DriveProfile& d) {
    IdentifyWords w{};
    uint64_t sectors = d.sectors;
    // Default translation of large drives: 16 heads of 63 sectors, at most 16383 cylinders.
    uint64_t cylinders = std::min<uint64_t>(sectors / (16 * 63), 16383);
    w[0] = 0x0040;  // fixed, non-removable ATA device
    w[1] = static_cast<uint16_t>(cylinders);
    w[2] = 0xC837;  // no spin-up set-features needed, IDENTIFY complete
    w[3] = 16;
    w[6] = 63;
    setIdentifyText(w, 10, 10, d.serial);
    w[20] = 3;  // dual-ported buffer with read cache (obsolete)
    w[21] = static_cast<uint16_t>(std::min<unsigned>(d.bufferKb * 2, 0xFFFF));
    w[22] = 4;
    setIdentifyText(w, 23, 4, d.firmware);
    setIdentifyText(w, 27, 20, d.model);
    // READ/WRITE MULTIPLE: 80h and the most sectors per DRQ block (word 59 says multiple mode is
    // off at power on).
    w[47] = static_cast<uint16_t>(0x8000 | multipleSectors(d));
    w[49] = 0x2F00;  // standby timer standard, IORDY, IORDY can be disabled, LBA, DMA
    w[50] = 0x4000;
    w[51] = 0x0200;  // PIO data transfer cycle timing mode 2 (obsolete)
    w[53] = 0x0007;  // words 54-58, 64-70 and 88 are valid
    w[54] = static_cast<uint16_t>(cylinders);
    w[55] = 16;
    w[56] = 63;
    uint32_t chs = static_cast<uint32_t>(cylinders * 16 * 63);
    w[57] = static_cast<uint16_t>(chs);
    w[58] = static_cast<uint16_t>(chs >> 16);
    uint32_t lba28 = static_cast<uint32_t>(std::min<uint64_t>(sectors, 0x0FFFFFFF));
    w[60] = static_cast<uint16_t>(lba28);
    w[61] = static_cast<uint16_t>(lba28 >> 16);
    w[63] = modesUpTo(std::min(d.mwdmaMax, 2));
    w[64] = d.pioMax >= 4 ? 0x0003 : d.pioMax == 3 ? 0x0001 : 0;
    w[65] = 120;
    w[66] = 120;
    w[67] = 240;
    w[68] = 120;
    if (d.sata) w[76] = 0x0006;  // 1.5 and 3.0 Gb/s
    w[80] = majorVersion(d.ataMajor);
    w[81] = 0;  // minor version not reported

    uint16_t w82 = 0, w83 = 0x4000, w84 = 0x4000;
    setBit(w82, 0, d.smart);
    setBit(w82, 1, d.security);
    setBit(w82, 3, true);  // power management feature set
    setBit(w82, 5, d.writeCache);
    setBit(w82, 6, d.lookAhead);
    setBit(w82, 10, d.hpa);
    setBit(w82, 12, true);  // WRITE BUFFER
    setBit(w82, 13, true);  // READ BUFFER
    setBit(w82, 14, true);  // NOP
    setBit(w83, 0, d.microcode);
    setBit(w83, 3, d.apm);
    setBit(w83, 9, d.aam);
    setBit(w83, 10, d.lba48);
    setBit(w83, 12, true);  // FLUSH CACHE
    setBit(w83, 13, d.lba48);
    setBit(w84, 0, d.smart);  // SMART error logging
    setBit(w84, 1, d.smart);  // SMART self-test
    w[82] = w82;
    w[83] = w83;
    w[84] = w84;
    // Enabled: the same sets, with the switchable ones as the profile has them.
    uint16_t w85 = w82, w86 = static_cast<uint16_t>(w83 & 0x3FFF), w87 = w84;
    setBit(w85, 0, d.smart && d.smartEnabled);
    setBit(w85, 1, d.security && d.userPassword.has_value());
    setBit(w85, 5, d.writeCache && d.writeCacheEnabled);
    setBit(w85, 6, d.lookAhead && d.lookAheadEnabled);
    setBit(w86, 3, d.apm && d.apmLevel != 0);
    setBit(w86, 9, d.aam);
    w[85] = w85;
    w[86] = w86;
    w[87] = w87;
    w[88] =
        static_cast<uint16_t>(modesUpTo(d.udmaMax) | (d.udmaMax >= 0 ? 0x100u << d.udmaMax : 0));
    if (d.security) {
        unsigned minutes = d.eraseMinutes;
        w[89] = static_cast<uint16_t>(std::min<unsigned>((minutes + 1) / 2, 255));
        w[90] = d.enhancedErase ? w[89] : 0;
        w[92] = 0xFFFE;
    }
    if (d.apm) w[91] = d.apmLevel;
    if (d.aam) w[94] = static_cast<uint16_t>((d.aamRecommended << 8) | d.aamLevel);
    // Hardware reset result: the unit that was detected, by jumper, diagnostics passed,
    // 80-conductor cable.
    w[93] = d.sata ? 0 : d.unit == 0 ? 0x600B : 0x6B00;
    if (d.lba48) {
        w[100] = static_cast<uint16_t>(sectors);
        w[101] = static_cast<uint16_t>(sectors >> 16);
        w[102] = static_cast<uint16_t>(sectors >> 32);
        w[103] = static_cast<uint16_t>(sectors >> 48);
    }
    if (d.security) {
        uint16_t s = 0x0001;
        if (d.enhancedErase) s |= 0x0020;
        w[128] = s;
    }
    w[217] = static_cast<uint16_t>(d.rpm);
    for (const auto& [index, value] : d.identifyWords)
        if (index < 255) w[index] = value;
    setIdentifyChecksum(w);
    return w;
}

IdentifyWords buildPacketIdentify(const DriveProfile& d) {
    IdentifyWords w{};
    w[0] = 0x8580;  // ATAPI, CD-ROM device type, removable, DRQ within 3 ms, 12-byte packets
    setIdentifyText(w, 10, 10, d.serial);
    setIdentifyText(w, 23, 4, d.firmware);
    setIdentifyText(w, 27, 20, d.model);
    w[49] = 0x0F00;  // IORDY, IORDY can be disabled, LBA, DMA
    w[53] = 0x0006;
    w[63] = 0x0007;
    w[64] = 0x0003;
    w[65] = 120;
    w[66] = 120;
    w[67] = 240;
    w[68] = 120;
    w[80] = majorVersion(std::min(d.ataMajor, 7));
    w[82] = 0x4210;  // PACKET, DEVICE RESET, NOP
    w[83] = 0x4000;
    w[84] = 0x4000;
    w[85] = 0x4210;
    w[86] = 0x0000;
    w[87] = 0x4000;
    w[88] = static_cast<uint16_t>(modesUpTo(std::min(d.udmaMax, 2)) | 0x0400);
    w[93] = d.unit == 0 ? 0x600B : 0x6B00;
    for (const auto& [index, value] : d.identifyWords)
        if (index < 255) w[index] = value;
    setIdentifyChecksum(w);
    return w;
}

}  // namespace sim
