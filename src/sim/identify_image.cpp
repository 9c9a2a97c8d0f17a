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
    uint8_t sum = 0;
    for (unsigned i = 0; i < idw::kIntegrity; ++i)
        sum = static_cast<uint8_t>(sum + (words[i] & 0xFF) + (words[i] >> 8));
    sum = static_cast<uint8_t>(sum + kIdentifySignature);
    words[idw::kIntegrity] =
        static_cast<uint16_t>(kIdentifySignature | (static_cast<uint8_t>(-sum) << 8));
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
    w[idw::kGeneralConfig] = 0x0040;  // fixed, non-removable ATA device
    w[idw::kDefaultCylinders] = static_cast<uint16_t>(cylinders);
    w[idw::kSpecificConfig] = 0xC837;  // no spin-up set-features needed, IDENTIFY complete
    w[idw::kDefaultHeads] = 16;
    w[idw::kDefaultSectorsPerTrack] = 63;
    setIdentifyText(w, idw::kSerial, idw::kSerialWords, d.serial);
    w[idw::kBufferType] = 3;  // dual-ported buffer with read cache (obsolete)
    w[idw::kBufferSize] = static_cast<uint16_t>(std::min<unsigned>(d.bufferKb * 2, 0xFFFF));
    w[idw::kEccBytes] = 4;
    setIdentifyText(w, idw::kFirmware, idw::kFirmwareWords, d.firmware);
    setIdentifyText(w, idw::kModel, idw::kModelWords, d.model);
    // READ/WRITE MULTIPLE: 80h and the most sectors per DRQ block (word 59 says multiple mode is
    // off at power on).
    w[idw::kMultipleMax] = static_cast<uint16_t>(0x8000 | multipleSectors(d));
    w[idw::kCapabilities] =
        0x2F00;  // standby timer standard, IORDY, IORDY can be disabled, LBA, DMA
    w[idw::kCapabilities2] = 0x4000;
    w[idw::kPioTiming] = 0x0200;      // PIO data transfer cycle timing mode 2 (obsolete)
    w[idw::kFieldValidity] = 0x0007;  // words 54-58, 64-70 and 88 are valid
    w[idw::kCurrentCylinders] = static_cast<uint16_t>(cylinders);
    w[idw::kCurrentHeads] = 16;
    w[idw::kCurrentSectorsPerTrack] = 63;
    uint32_t chs = static_cast<uint32_t>(cylinders * 16 * 63);
    w[idw::kCurrentCapacity] = static_cast<uint16_t>(chs);
    w[idw::kCurrentCapacity + 1] = static_cast<uint16_t>(chs >> 16);
    uint32_t lba28 = static_cast<uint32_t>(std::min<uint64_t>(sectors, 0x0FFFFFFF));
    w[idw::kLba28Sectors] = static_cast<uint16_t>(lba28);
    w[idw::kLba28Sectors + 1] = static_cast<uint16_t>(lba28 >> 16);
    w[idw::kMwdmaModes] = modesUpTo(std::min(d.mwdmaMax, 2));
    w[idw::kPioModes] = d.pioMax >= 4 ? 0x0003 : d.pioMax == 3 ? 0x0001 : 0;
    w[idw::kMinMwdmaCycle] = 120;
    w[idw::kRecommendedMwdmaCycle] = 120;
    w[idw::kMinPioCycle] = 240;
    w[idw::kMinPioIordyCycle] = 120;
    if (d.sata) w[idw::kSataCapabilities] = 0x0006;  // 1.5 and 3.0 Gb/s
    w[idw::kMajorVersion] = majorVersion(d.ataMajor);
    w[idw::kMinorVersion] = 0;  // minor version not reported

    // Words 83, 84, 86 and 87 carry 01b in bits 15-14: the word is valid.
    uint16_t set1 = 0, set2 = 0x4000, setExt = 0x4000;
    setBit(set1, idbit::kSmart, d.smart);
    setBit(set1, idbit::kSecurity, d.security);
    setBit(set1, idbit::kPowerManagement, true);
    setBit(set1, idbit::kWriteCache, d.writeCache);
    setBit(set1, idbit::kLookAhead, d.lookAhead);
    setBit(set1, idbit::kHpa, d.hpa);
    setBit(set1, idbit::kWriteBuffer, true);
    setBit(set1, idbit::kReadBuffer, true);
    setBit(set1, idbit::kNop, true);
    setBit(set2, idbit::kMicrocode, d.microcode);
    setBit(set2, idbit::kApm, d.apm);
    setBit(set2, idbit::kAamSet, d.aam);
    setBit(set2, idbit::kLba48, d.lba48);
    setBit(set2, idbit::kFlushCache, true);
    setBit(set2, idbit::kFlushCacheExt, d.lba48);
    setBit(setExt, idbit::kSmartErrorLog, d.smart);
    setBit(setExt, idbit::kSmartSelfTest, d.smart);
    w[idw::kCommandSet1] = set1;
    w[idw::kCommandSet2] = set2;
    w[idw::kCommandSetExt] = setExt;
    // Enabled: the same sets, with the switchable ones as the profile has them.
    uint16_t on1 = set1, on2 = static_cast<uint16_t>(set2 & 0x3FFF), onExt = setExt;
    setBit(on1, idbit::kSmart, d.smart && d.smartEnabled);
    setBit(on1, idbit::kSecurity, d.security && d.userPassword.has_value());
    setBit(on1, idbit::kWriteCache, d.writeCache && d.writeCacheEnabled);
    setBit(on1, idbit::kLookAhead, d.lookAhead && d.lookAheadEnabled);
    setBit(on2, idbit::kApm, d.apm && d.apmLevel != 0);
    setBit(on2, idbit::kAamSet, d.aam);
    w[idw::kEnabled1] = on1;
    w[idw::kEnabled2] = on2;
    w[idw::kEnabledExt] = onExt;
    w[idw::kUdmaModes] = static_cast<uint16_t>(
        modesUpTo(d.udmaMax) | (d.udmaMax >= 0 ? 1u << (idbit::kModeSelected + d.udmaMax) : 0));
    if (d.security) {
        unsigned minutes = d.eraseMinutes;
        w[idw::kEraseTime] = static_cast<uint16_t>(std::min<unsigned>((minutes + 1) / 2, 255));
        w[idw::kEnhancedEraseTime] = d.enhancedErase ? w[idw::kEraseTime] : 0;
        w[idw::kMasterRevision] = 0xFFFE;
    }
    if (d.apm) w[idw::kApmLevel] = d.apmLevel;
    if (d.aam) w[idw::kAam] = static_cast<uint16_t>((d.aamRecommended << 8) | d.aamLevel);
    // Hardware reset result: the unit that was detected, by jumper, diagnostics passed,
    // 80-conductor cable.
    w[idw::kResetResult] = d.sata ? 0 : d.unit == 0 ? 0x600B : 0x6B00;
    if (d.lba48) {
        w[idw::kLba48Sectors] = static_cast<uint16_t>(sectors);
        w[idw::kLba48Sectors + 1] = static_cast<uint16_t>(sectors >> 16);
        w[idw::kLba48Sectors + 2] = static_cast<uint16_t>(sectors >> 32);
        w[idw::kLba48Sectors + 3] = static_cast<uint16_t>(sectors >> 48);
    }
    if (d.security) {
        uint16_t s = 1u << idbit::kSecuritySupported;
        if (d.enhancedErase) s |= 1u << idbit::kSecurityEnhancedErase;
        w[idw::kSecurityStatus] = s;
    }
    w[idw::kRotationRate] = static_cast<uint16_t>(d.rpm);
    for (const auto& [index, value] : d.identifyWords)
        if (index < idw::kIntegrity) w[index] = value;
    setIdentifyChecksum(w);
    return w;
}

IdentifyWords buildPacketIdentify(const DriveProfile& d) {
    IdentifyWords w{};
    w[idw::kGeneralConfig] =
        0x8580;  // ATAPI, CD-ROM device type, removable, DRQ within 3 ms, 12-byte packets
    setIdentifyText(w, idw::kSerial, idw::kSerialWords, d.serial);
    setIdentifyText(w, idw::kFirmware, idw::kFirmwareWords, d.firmware);
    setIdentifyText(w, idw::kModel, idw::kModelWords, d.model);
    w[idw::kCapabilities] = 0x0F00;  // IORDY, IORDY can be disabled, LBA, DMA
    w[idw::kFieldValidity] = 0x0006;
    w[idw::kMwdmaModes] = 0x0007;
    w[idw::kPioModes] = 0x0003;
    w[idw::kMinMwdmaCycle] = 120;
    w[idw::kRecommendedMwdmaCycle] = 120;
    w[idw::kMinPioCycle] = 240;
    w[idw::kMinPioIordyCycle] = 120;
    w[idw::kMajorVersion] = majorVersion(std::min(d.ataMajor, 7));
    w[idw::kCommandSet1] = 0x4210;  // PACKET, DEVICE RESET, NOP
    w[idw::kCommandSet2] = 0x4000;
    w[idw::kCommandSetExt] = 0x4000;
    w[idw::kEnabled1] = 0x4210;
    w[idw::kEnabled2] = 0x0000;
    w[idw::kEnabledExt] = 0x4000;
    w[idw::kUdmaModes] = static_cast<uint16_t>(modesUpTo(std::min(d.udmaMax, 2)) | 0x0400);
    w[idw::kResetResult] = d.unit == 0 ? 0x600B : 0x6B00;
    for (const auto& [index, value] : d.identifyWords)
        if (index < idw::kIntegrity) w[index] = value;
    setIdentifyChecksum(w);
    return w;
}

}  // namespace sim
