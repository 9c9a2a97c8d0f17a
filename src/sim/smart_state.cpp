/*
 * Builds and edits the four 512-byte SMART sectors in the layout the host reads. init() fills them
 * from the profile, then lets files replace them whole. Later events change bytes in place and
 * mark the sector in dirty_, and the accessors go through finished(), which renews the checksum of
 * a marked sector only. Attributes sit in 30 slots of 12 bytes from offset 2, and the threshold
 * sector uses the same slot positions.
 */
#include "sim/smart_state.h"

#include <algorithm>
#include <cstring>

#include "sim/hex_file.h"

namespace sim {

namespace {

// A healthy drive's table: identifier, flags, value, worst, threshold, raw.
const SmartAttributeEntry kStandardAttributes[] = {
    {1, 0x000F, 100, 100, 16, 0},  {3, 0x0007, 97, 97, 24, 4200},  {4, 0x0012, 100, 100, 0, 312},
    {5, 0x0033, 100, 100, 5, 0},   {7, 0x000B, 100, 100, 67, 0},   {9, 0x0012, 99, 99, 0, 0},
    {10, 0x0013, 100, 100, 60, 0}, {12, 0x0032, 100, 100, 0, 305}, {194, 0x0022, 133, 120, 0, 45},
    {196, 0x0032, 100, 100, 0, 0}, {197, 0x0022, 100, 100, 0, 0},  {198, 0x0008, 100, 100, 0, 0},
    {199, 0x000A, 200, 200, 0, 0},
};

// Stores the low 48 bits, least significant byte first, in bytes 5 to 10 of the entry: 4200
// (0x1068) becomes 68 10 00 00 00 00.
void putRaw(uint8_t* entry, uint64_t raw) {
    for (int i = 0; i < 6; ++i) entry[5 + i] = static_cast<uint8_t>(raw >> (8 * i));
}

uint64_t getRaw(const uint8_t* entry) {
    uint64_t raw = 0;
    for (int i = 5; i >= 0; --i) raw = (raw << 8) | entry[5 + i];
    return raw;
}

}  // namespace

// Chooses byte 511 so that all 512 bytes sum to zero modulo 256: if the first 511 add up to 0x34,
// it becomes 0xCC. Clearing the bit keeps the result until the next marked change.
const Sector& SmartState::finished(Sector& sector, unsigned which) {
    if (dirty_ & which) {
        uint8_t sum = 0;
        for (unsigned i = 0; i < 511; ++i) sum = static_cast<uint8_t>(sum + sector[i]);
        sector[511] = static_cast<uint8_t>(-sum);
        dirty_ &= ~which;
    }
    return sector;
}

bool SmartState::init(const DriveProfile& p, uint64_t sectors, std::string* error) {
    enabled_ = p.smartEnabled;
    autosave_ = p.autosave;
    autoOffline_ = p.autoOffline;
    data_.fill(0);
    thresholds_.fill(0);
    data_[0] = thresholds_[0] = 0x10;  // attribute map revision 16
    std::vector<SmartAttributeEntry> table = p.attributes;
    if (table.empty()) table.assign(std::begin(kStandardAttributes), std::end(kStandardAttributes));
    // Thirty entries end at byte 361, just before the off-line status; further rows of the table
    // are dropped.
    size_t n = std::min<size_t>(table.size(), 30);
    for (size_t k = 0; k < n; ++k) {
        const auto& a = table[k];
        uint8_t* e = &data_[2 + 12 * k];
        e[0] = a.id;
        e[1] = static_cast<uint8_t>(a.flags);
        e[2] = static_cast<uint8_t>(a.flags >> 8);
        e[3] = a.value;
        e[4] = a.worst;
        // A zero raw value for attribute 9 is replaced by the profile's power-on hours, also when
        // the profile's own table gave the zero.
        putRaw(e, a.id == 9 && a.raw == 0 ? p.powerOnHours : a.raw);
        thresholds_[2 + 12 * k] = a.id;
        thresholds_[2 + 12 * k + 1] = a.threshold;
    }
    data_[smart_offset::kOfflineStatus] = autoOffline_ ? 0x82 : 0x02;
    data_[smart_offset::kSelfTestStatus] = 0x00;
    // Off-line collection takes about as long as an extended self-test.
    unsigned extended = p.extendedTestMinutes;
    // Without a configured time, one full pass is estimated at the speed of the last zone, or 60
    // MB/s if there are no zones. For 78,125,000 sectors, 40 GB, that is 11.1 minutes, stored as
    // 12.
    if (extended == 0) {
        double mbps = std::max(1.0, p.timing.zonesMBps.empty() ? 60.0 : p.timing.zonesMBps.back());
        const double minutes = static_cast<double>(sectors) * 512 / (mbps * 1e6) / 60;
        // The data sector holds at most FFFFh minutes; capping first also keeps a capacity
        // from a hostile IDENTIFY dump within what the conversion can represent.
        extended = static_cast<unsigned>(std::min(minutes, 65534.0)) + 1;
    }
    // The field has 16 bits: 12 minutes gives 720 seconds, while 1093 minutes or more stays at
    // 65535.
    uint16_t offlineSeconds = static_cast<uint16_t>(std::min<unsigned>(extended * 60, 0xFFFF));
    data_[smart_offset::kOfflineSeconds] = static_cast<uint8_t>(offlineSeconds);
    data_[smart_offset::kOfflineSeconds + 1] = static_cast<uint8_t>(offlineSeconds >> 8);
    // Off-line immediate, auto off-line, abort/restart, off-line scan, self-tests.
    data_[smart_offset::kOfflineCapability] = 0x5B;
    data_[smart_offset::kSmartCapability] = 0x03;  // saves data before power saving; autosave
    data_[smart_offset::kErrorLogCapability] = 0x01;
    data_[smart_offset::kShortMinutes] = static_cast<uint8_t>(std::min(p.shortTestMinutes, 254u));
    // The byte holds up to 254 minutes; 0xFF there says the real time is in the word, which is how
    // extendedTestMinutes() reads it back. 300 minutes gives FF, then 2C 01.
    if (extended < 255) {
        data_[smart_offset::kExtendedMinutes] = static_cast<uint8_t>(extended);
    } else {
        data_[smart_offset::kExtendedMinutes] = 0xFF;
        uint16_t w = static_cast<uint16_t>(std::min(extended, 0xFFFFu));
        data_[smart_offset::kExtendedMinutesWord] = static_cast<uint8_t>(w);
        data_[smart_offset::kExtendedMinutesWord + 1] = static_cast<uint8_t>(w >> 8);
    }

    errorLog_.fill(0);
    errorLog_[0] = 0x01;  // summary error log version
    selfTestLog_.fill(0);
    selfTestLog_[0] = 0x01;  // self-test log revision
    // Runs after the log is cleared, since each call continues from the index in byte 508. With
    // more than 21 tests the earliest are overwritten.
    for (const auto& t : p.selfTests) logSelfTest(t.test, t.status, t.hours, 0, t.failingLba);

    dirty_ = kData | kThresholds | kErrorLog | kSelfTestLog;
    // An empty path keeps the sector built above. Otherwise its dirty bit is dropped, so that
    // finished() leaves the file's own checksum byte alone. The first file that fails ends the
    // chain, and init() returns false.
    auto load = [&](const std::string& path, Sector& into, unsigned which) {
        if (path.empty()) return true;
        dirty_ &= ~which;
        return readHexBytes(path, into.data(), into.size(), error);
    };
    return load(p.smartDataFile, data_, kData) &&
           load(p.smartThresholdsFile, thresholds_, kThresholds) &&
           load(p.errorLogFile, errorLog_, kErrorLog) &&
           load(p.selfTestLogFile, selfTestLog_, kSelfTestLog);
}

void SmartState::setAutoOffline(bool on) {
    autoOffline_ = on;
    uint8_t& s = data_[smart_offset::kOfflineStatus];
    // Replaces bit 7 only; the low seven bits keep the collection status.
    s = static_cast<uint8_t>((s & 0x7F) | (on ? 0x80 : 0));
    dirty_ |= kData;
}

void SmartState::setOfflineStatus(uint8_t code) {
    data_[smart_offset::kOfflineStatus] =
        static_cast<uint8_t>((code & 0x7F) | (autoOffline_ ? 0x80 : 0));
}

const Sector& SmartState::data() {
    return finished(data_, kData);
}
const Sector& SmartState::thresholds() {
    return finished(thresholds_, kThresholds);
}
const Sector& SmartState::errorLog() {
    return finished(errorLog_, kErrorLog);
}
const Sector& SmartState::selfTestLog() {
    return finished(selfTestLog_, kSelfTestLog);
}

uint8_t* SmartState::attribute(uint8_t id) {
    // Unused slots have identifier 0, so a search for 0 would return an empty entry as if it were
    // an attribute.
    if (id == 0) return nullptr;
    for (unsigned k = 0; k < 30; ++k) {
        uint8_t* e = &data_[2 + 12 * k];
        if (e[0] == id) return e;
    }
    return nullptr;
}

uint64_t SmartState::raw(uint8_t id) {
    uint8_t* e = attribute(id);
    return e ? getRaw(e) : 0;
}

void SmartState::addRaw(uint8_t id, int64_t delta) {
    uint8_t* e = attribute(id);
    if (!e) return;
    dirty_ |= kData;
    int64_t v = static_cast<int64_t>(getRaw(e)) + delta;
    // The sum is held at zero, because a negative value would be stored as a huge 48-bit count.
    putRaw(e, static_cast<uint64_t>(std::max<int64_t>(v, 0)));
    // The reallocation count also wears the normalised value down, one point per ten sectors.
    if (id == 5) {
        // 25 reallocations give 100 - 2 = 98, and from 990 on the value stays at 1. The worst
        // value only goes down, even if the count falls again.
        uint64_t r = getRaw(e);
        uint8_t value =
            static_cast<uint8_t>(std::max<int64_t>(1, 100 - static_cast<int64_t>(r / 10)));
        e[3] = value;
        e[4] = std::min(e[4], value);
    }
}

bool SmartState::thresholdExceeded() {
    for (unsigned k = 0; k < 30; ++k) {
        const uint8_t* e = &data_[2 + 12 * k];
        if (e[0] == 0) continue;
        uint8_t threshold = thresholds_[2 + 12 * k + 1];
        // The threshold comes from the same slot, without comparing identifiers, so both sectors
        // must list attributes in the same order. A value of 16 against a threshold of 16 counts
        // as exceeded; thresholds 0 and 0xFF are skipped.
        if (threshold != 0 && threshold != 0xFF && e[3] <= threshold) return true;
    }
    return false;
}

void SmartState::logError(const LoggedCommand* recent, unsigned recentCount,
                          const LoggedError& err) {
    // The log is circular: after record 5 the next error overwrites record 1.
    dirty_ |= kErrorLog;
    uint8_t current = errorLog_[1];
    // 0 leads to 1, 3 to 4 and 5 back to 1. An index above 5, possible in a replayed log, also
    // restarts at 1, which keeps the record inside the sector.
    uint8_t index = static_cast<uint8_t>(current == 0 || current >= 5 ? 1 : current + 1);
    errorLog_[1] = index;
    uint8_t* r = &errorLog_[2 + 90 * (index - 1)];
    std::memset(r, 0, 90);
    // Command data structures: the oldest first, the command that failed last.
    unsigned n = std::min(recentCount, 5u);
    // Commands are aligned to the end of the five slots: two commands fill slots 3 and 4, bytes 36
    // to 59, right before the error data at byte 60, and the earlier slots stay zero.
    unsigned first = 5 - n;
    for (unsigned i = 0; i < n; ++i) {
        const LoggedCommand& c = recent[i];
        uint8_t* s = r + 12 * (first + i);
        s[0] = c.deviceControl;
        s[1] = c.features;
        s[2] = c.count;
        s[3] = c.lbaLow;
        s[4] = c.lbaMid;
        s[5] = c.lbaHigh;
        s[6] = c.device;
        s[7] = c.command;
        for (int b = 0; b < 4; ++b) s[8 + b] = static_cast<uint8_t>(c.timestampMs >> (8 * b));
    }
    uint8_t* e = r + 60;
    e[1] = err.error;
    e[2] = err.count;
    e[3] = err.lbaLow;
    e[4] = err.lbaMid;
    e[5] = err.lbaHigh;
    e[6] = err.device;
    e[7] = err.status;
    e[27] = err.state;
    e[28] = static_cast<uint8_t>(err.hours);
    e[29] = static_cast<uint8_t>(err.hours >> 8);
    // Device error count, bytes 452-453.
    uint16_t count = static_cast<uint16_t>(errorLog_[452] | (errorLog_[453] << 8));
    // The count stops at 65535 instead of wrapping to zero.
    if (count < 0xFFFF) ++count;
    errorLog_[452] = static_cast<uint8_t>(count);
    errorLog_[453] = static_cast<uint8_t>(count >> 8);
}

void SmartState::logSelfTest(uint8_t test, uint8_t status, uint16_t hours, uint8_t checkpoint,
                             uint64_t failingLba) {
    dirty_ |= kSelfTestLog;
    uint8_t index = selfTestLog_[508];
    // Records 1 to 21 are used in turn, then 1 again; the last one ends at byte 505, below the
    // index in byte 508.
    index = static_cast<uint8_t>(index >= 21 ? 1 : index + 1);
    selfTestLog_[508] = index;
    uint8_t* d = &selfTestLog_[2 + 24 * (index - 1)];
    std::memset(d, 0, 24);
    d[0] = test;
    d[1] = status;
    d[2] = static_cast<uint8_t>(hours);
    d[3] = static_cast<uint8_t>(hours >> 8);
    d[4] = checkpoint;
    // The field has 32 bits, so a larger address is stored as 0xFFFFFFFF rather than cut to a
    // wrong but plausible one.
    uint32_t lba = failingLba > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(failingLba);
    for (int b = 0; b < 4; ++b) d[5 + b] = static_cast<uint8_t>(lba >> (8 * b));
}

unsigned SmartState::shortTestMinutes() const {
    return data_[smart_offset::kShortMinutes];
}

unsigned SmartState::extendedTestMinutes() const {
    uint8_t m = data_[smart_offset::kExtendedMinutes];
    if (m != 0xFF) return m;
    return data_[smart_offset::kExtendedMinutesWord] |
           (data_[smart_offset::kExtendedMinutesWord + 1] << 8);
}

}  // namespace sim
