/*
 * Converts raw drive data and finished runs into the plain result values the reports read. The
 * IDENTIFY words become a passport, the SMART sectors become attributes and log entries, and
 * verify, speed and self-test runs are copied into their results. Both SMART logs go through one
 * ring walker that is given a decoder for the record type. What the drive did not supply stays an
 * absent optional, a distinction the writers depend on.
 */
#include "app/job_results_fill.h"

#include <algorithm>
#include <utility>

#include "ata/ata_codes.h"
#include "smart/smart_attr_names.h"
#include "smart/smart_self_test.h"

namespace {

// An error record is 90 bytes: the error data starts at byte 60 and takes up the last 30.
constexpr unsigned kDescriptorBytes = 24, kErrorRecordBytes = 90, kErrorDataAt = 60;

// Low byte first, whatever the host's byte order: bytes 34h 12h give 1234h.
uint16_t word16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t word32(const uint8_t* p) {
    // The upper half is widened to uint32_t before the shift, so its top bit cannot run into the
    // sign of an int.
    return uint32_t{word16(p)} | uint32_t{word16(p + 2)} << 16;
}

// The mode selected in a mode word, absent when none is.
std::optional<int> selectedMode(unsigned value, int count) {
    // Mode 0 is a valid selection; only a negative answer means that none is selected.
    const int mode = identifyModeSelected(value, count);
    return mode >= 0 ? std::optional<int>(mode) : std::nullopt;
}

// Both words use the same bit number for a feature, so one `bit` serves for supported and enabled.
FeatureState feature(const IdentifyData& id, int supportedWord, int enabledWord, int bit) {
    return {id.bit(supportedWord, bit), id.bit(enabledWord, bit)};
}

// The records of a ring of `records`, newest first from record `latest` (1-based), without the
// unused ones (all bytes zero).
template <typename Entry, typename Decode>
std::vector<Entry> ringRecords(const SmartLog& log, unsigned records, unsigned recordBytes,
                               Decode decode) {
    std::vector<Entry> out;
    // Latest 0 means that nothing was logged. An index beyond the ring is refused too, as it would
    // point outside the records.
    if (log.latest == 0 || log.latest > records) return out;
    for (unsigned k = 0; k < records; ++k) {
        // Steps back from the latest record and wraps from 1 to the last one. With 21 records and
        // latest 3 the order is 3, 2, 1, 21, 20 and so on. Adding `records` first keeps the
        // unsigned subtraction from going below zero.
        const unsigned n = (log.latest + records - 1 - k) % records + 1;
        // The records start after two header bytes, so record 3 of 24 bytes begins at byte 50.
        const uint8_t* r = log.sector + 2 + recordBytes * (n - 1);
        // An unused record is skipped rather than ending the walk, so a gap does not hide older
        // records behind it.
        if (std::all_of(r, r + recordBytes, [](uint8_t b) { return b == 0; })) continue;
        out.push_back(decode(n, r));
    }
    return out;
}

std::vector<DefectEntry> listEntries(DefectList& list, int count) {
    // A negative count gives an empty list instead of a huge size.
    std::vector<DefectEntry> out(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) list.get(i, out[static_cast<size_t>(i)]);
    return out;
}

}  // namespace

std::string trimSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // Covers both empty and all-space text; substr would throw if it were given npos as its start.
    if (first == std::string::npos) return {};
    // For two spaces, "AB" and two spaces, first is 2 and last is 3, so the length is 3 - 2 + 1 =
    // 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The caller reads the native maximum beforehand and passes it in, empty if it has none. Fields
// whose data is missing or not valid keep their defaults.
PassportResult passportResult(const IdentifyData& id, std::optional<uint64_t> nativeMax) {
    PassportResult p;
    p.model = trimSpaces(identifyText(id, idw::kModel, idw::kModelWords));
    p.serial = trimSpaces(identifyText(id, idw::kSerial, idw::kSerialWords));
    p.firmware = trimSpaces(identifyText(id, idw::kFirmware, idw::kFirmwareWords));
    p.lba28Sectors = identifySectors(id);
    if (identifyHas48Bit(id)) p.lba48Sectors = identifySectors48(id);

    const bool hpaOn = id.bit(idw::kSupported82, idbit::kProtectedArea) &&
                       id.bit(idw::kEnabled85, idbit::kProtectedArea);
    // A native maximum passed in for a drive whose protected area is unsupported or off is
    // dropped, so nativeMax and hpaActive are always set together.
    if (hpaOn && nativeMax) {
        p.nativeMax = nativeMax;
        // As the passport judges it: words 60-61 stop at 0FFFFFFFh, so a drive with 48-bit
        // addressing is judged by its 48-bit count.
        const uint64_t lastSector = identifyHas48Bit(id)
                                        ? identifySectors48(id) - 1
                                        : uint64_t{uint32_t(identifySectors(id) - 1)};
        // Compares last addresses, not counts: 1000 sectors end at LBA 999, so a native maximum of
        // 999 hides nothing and 1999 means an active area.
        p.hpaActive = lastSector != *nativeMax;
    }

    if (const int major = identifyAtaMajor(id); major != 0) p.ataMajor = major;

    // This validity bit says whether the advanced PIO word may be believed; without it the default
    // of mode 2 stays.
    if (id.bit(idw::kValidity, 1)) {
        // Bit 0 stands for mode 3 and bit 1 for mode 4. Mode 4 is taken only when both are set;
        // bit 1 alone leaves the default.
        const unsigned advanced = id.word[idw::kAdvancedPio] & 3;
        if (advanced == 1) p.pioMax = 3;
        if (advanced == 3) p.pioMax = 4;
    }
    // Ultra DMA modes 0-6 (a reserved bit 7 set by some drives does not count).
    const int ultra = identifyModeRun(id.low(idw::kUltraDma), 7);
    // The run is a number of modes counted from mode 0, so 6 modes make UDMA-5 the highest, and 0
    // leaves the field absent.
    if (ultra > 0) p.udmaMax = ultra - 1;
    const int multiword = identifyModeRun(id.low(idw::kMultiwordDma), 3);
    if (multiword > 0) p.mwdmaMax = multiword - 1;
    // The low byte of a mode word tells what the drive offers, the high byte what is selected now.
    p.mwdmaCurrent = selectedMode(id.high(idw::kMultiwordDma), 3);
    p.udmaCurrent = selectedMode(id.high(idw::kUltraDma), 7);

    const unsigned aam = identifyAamValue(id) & 0xFF;
    // The level is kept only if the drive supports the feature and the value lies within 80h-FEh.
    if (id.bit(idw::kSupported83, idbit::kAcoustic) && aam >= 0x80 && aam <= 0xFE)
        p.acousticLevel = static_cast<uint8_t>(aam);

    PassportResult::Features& f = p.features;
    f.smart = feature(id, idw::kSupported82, idw::kEnabled85, idbit::kSmart);
    f.security = feature(id, idw::kSupported82, idw::kEnabled85, idbit::kSecurity);
    f.powerManagement = feature(id, idw::kSupported82, idw::kEnabled85, idbit::kPowerManagement);
    f.writeCache = feature(id, idw::kSupported82, idw::kEnabled85, idbit::kWriteCache);
    f.lookAhead = feature(id, idw::kSupported82, idw::kEnabled85, idbit::kLookAhead);
    f.hpa = feature(id, idw::kSupported82, idw::kEnabled85, idbit::kProtectedArea);
    f.apm = feature(id, idw::kSupported83, idw::kEnabled86, idbit::kApm);
    f.aam = feature(id, idw::kSupported83, idw::kEnabled86, idbit::kAcoustic);
    // The enabled state is left absent here, unlike for the features above.
    f.lba48 = {identifyHas48Bit(id), std::nullopt};

    if (f.security.supported) {
        const int w = idw::kSecurityStatus;
        PassportResult::Security s;
        s.enabled = id.bit(w, idbit::kSecurityEnabled);
        s.locked = id.bit(w, idbit::kSecurityLocked);
        s.frozen = id.bit(w, idbit::kSecurityFrozen);
        s.countExpired = id.bit(w, idbit::kSecurityCountExpired);
        s.enhancedErase = id.bit(w, idbit::kEnhancedErase);
        s.levelMaximum = id.bit(w, idbit::kSecurityLevelMaximum);
        p.security = s;
    }
    return p;
}

// Fills only the attribute part of the result; RETURN STATUS and the logs are left as they are.
// Without thresholds the attributes are still listed, each with an absent threshold.
void fillSmartAttributes(SmartResult& smart, const SmartAttributeSectors& sectors,
                         bool thresholdsRead) {
    const uint8_t* data = sectors.bytes;
    const uint8_t* thresholds = sectors.bytes + SmartAttributeSectors::kThresholdsAt;
    smart.revision = word16(data);
    smart.dataChecksumBad = sectors.dataChecksumBad;
    // A checksum says nothing about a sector that was not read, so the flag stays false then.
    smart.thresholdsChecksumBad = thresholdsRead && sectors.thresholdsChecksumBad;
    // Lets the same result be filled again without doubling the attributes.
    smart.attributes.clear();
    for (unsigned k = 0; k < kSmartAttributeEntries; ++k) {
        const uint8_t* e = data + smartEntryOffset(k);
        // Identifier 0 ends the list; entries after it are not looked at.
        if (e[0] == 0) break;
        SmartAttributeResult a;
        a.id = e[0];
        a.name = smartAttrName(e[0]);
        a.flags = word16(e + 1);
        a.value = e[3];
        a.worst = e[4];
        // Starts at the highest byte, e[10], and shifts down to e[5], which ends up lowest. With
        // e[5] = 10h, e[6] = 27h and the rest zero the value is 2710h, or 10000.
        for (int i = 5; i >= 0; --i) a.raw = a.raw << 8 | e[5 + i];
        // Taken from the same slot of the thresholds sector, one byte past the slot's start.
        if (thresholdsRead) a.threshold = thresholds[smartEntryOffset(k) + 1];
        smart.attributes.push_back(a);
    }
}

std::vector<SelfTestLogEntry> selfTestLogEntries(const SmartLog& log) {
    return ringRecords<SelfTestLogEntry>(log, kSelfTestLogRecords, kDescriptorBytes,
                                         [](unsigned n, const uint8_t* d) {
                                             SelfTestLogEntry e;
                                             e.number = n;
                                             e.mode = d[0];
                                             e.status = d[1];
                                             e.lifetimeHours = word16(d + 2);
                                             // For other statuses the checkpoint and LBA stay
                                             // absent, so the reports do not show leftover bytes
                                             // as a failing sector.
                                             if (selfTestLogShowsFailure(e.status)) {
                                                 e.checkpoint = d[4];
                                                 e.failingLba = word32(d + 5);
                                             }
                                             return e;
                                         });
}

std::vector<ErrorLogEntry> errorLogEntries(const SmartLog& log) {
    return ringRecords<ErrorLogEntry>(
        log, kErrorLogRecords, kErrorRecordBytes, [](unsigned n, const uint8_t* r) {
            const uint8_t* d = r + kErrorDataAt;
            ErrorLogEntry e;
            e.number = n;
            e.error = d[1];
            e.count = d[2];
            // Only the low nibble of the device register belongs to the address. Bytes 01h, 02h,
            // 03h and E4h give LBA 04030201h, while the whole register is kept in `device`.
            e.lba = uint32_t{d[3]} | uint32_t{d[4]} << 8 | uint32_t{d[5]} << 16 |
                    uint32_t{d[6] & 0x0Fu} << 24;
            e.device = d[6];
            e.status = d[7];
            e.state = d[27];
            e.lifetimeHours = word16(d + 28);
            return e;
        });
}

// Copies the run's lists and settings, so the result no longer depends on the run.
VerifyResult verifyResult(VerifyRun& run, bool pass2Ran, bool limitsMeasured) {
    VerifyResult v;
    v.start = run.start;
    v.end = run.end;
    v.lba48 = run.lba48;
    // With the time limit off both limits stay absent, whatever numbers the run holds.
    if (run.useTimeLimit) {
        v.pass1LimitMs = run.pass1Limit;
        v.pass2LimitMs = run.pass2Limit;
    }
    v.limitsMeasured = limitsMeasured;
    v.pass1 = listEntries(run.list1, run.count1);
    // A pass 2 that ran and found nothing gives an empty list, one that did not run gives none;
    // the reports tell the two apart.
    if (pass2Ran) v.pass2 = listEntries(run.list2, run.count2);
    return v;
}

SpeedResult speedResult(const SpeedMap& map, std::optional<std::string> pngPath) {
    SpeedResult r;
    r.start = map.start;
    r.end = map.end;
    r.readMode = map.readMode;
    r.entries.reserve(map.entries.size());
    for (const SpeedMapEntry& e : map.entries)
        r.entries.push_back({e.lba, e.ms, e.mbPerSecond, e.error});
    r.pngPath = std::move(pngPath);
    return r;
}

// Copies the verdict and status in every case, and attaches a log entry only if it fits this test.
SelfTestJobResult selfTestJobResult(const OfflineTestResult& test, SelfTestKind kind) {
    SelfTestJobResult r;
    r.verdict = test.verdict;
    r.executionStatus = test.executionStatus;
    // A refused test wrote no descriptor, so the newest one in the log would belong to an earlier
    // test.
    if (test.end == OfflineTestEnd::kRefused || !test.log) return r;
    const uint8_t mode =
        kind == SelfTestKind::kShort ? ata_smart::kShortSelfTest : ata_smart::kExtendedSelfTest;
    const std::vector<SelfTestLogEntry> entries = selfTestLogEntries(*test.log);
    // Only the newest entry is considered, and its mode must match the kind that was run. A short
    // test is thus not given the descriptor of an extended one.
    if (!entries.empty() && entries.front().mode == mode) r.logEntry = entries.front();
    return r;
}
