// SMART sectors from a drive that may say anything: bytes 0-511 the READ DATA sector, 512-1023
// the READ THRESHOLDS sector, 1024-1535 the self-test log, 1536-2047 the summary error log
// (short inputs padded with zeros). A virtual drive replays them; the program reads them through
// its SMART commands, must get each sector as it was, and every line of the attribute table and
// of each log record is read back against the bytes it comes from.
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ata/ata_codes.h"
#include "ata/drive_handle.h"
#include "memory_file.h"
#include "platform/pc.h"
#include "services/config.h"
#include "services/report.h"
#include "sim/profile.h"
#include "sim/virtual_pc.h"
#include "smart/smart_attr_names.h"
#include "smart/smart_attribute_table.h"
#include "smart/smart_command.h"
#include "smart/smart_logs.h"
#include "text/cp866.h"

namespace {

// Aborting ends the run at the first broken property, with its name on stderr. Because the
// function never returns, callers can use a result straight after the check, as the entry point
// does with `pc`.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "SMART property broken: %s\n", what);
    std::abort();
}

void expect(bool ok, const char* what) {
    if (!ok) fail(what);
}

// Collects what the program reports while a sector is read. The members are static because the
// sink is handed over as a plain function, with no object to carry state. The list therefore
// outlives a single input, and each reading check clears it first.
struct Reports {
    static std::vector<std::pair<ReportKind, std::string>> taken;
    static void sink(ReportKind kind, const char* text) { taken.emplace_back(kind, text); }
};
std::vector<std::pair<ReportKind, std::string>> Reports::taken;

// Sum modulo 256 over the whole sector, checksum byte included, so a sector with a good checksum
// gives 0. Bytes adding up to 0x1FF, for instance, give 0xFF, a bad one.
uint8_t sum(const uint8_t* sector) {
    uint8_t s = 0;
    for (int i = 0; i < 512; ++i) s = static_cast<uint8_t>(s + sector[i]);
    return s;
}

// Sixteen bytes to a line. Each piece is two digits and a separator, which with the terminating
// NUL exactly fills `byte`.
std::string hexText(const uint8_t* sector) {
    std::string text;
    char byte[4];
    for (int i = 0; i < 512; ++i) {
        std::snprintf(byte, sizeof byte, "%02x%c", sector[i], i % 16 == 15 ? '\n' : ' ');
        text += byte;
    }
    return text;
}

// A table row by columns: " III  NAME(28)  FF   VVV     TTT   RRRRRRRRRRRR".
void checkRow(const std::string& row, const uint8_t* entry, uint8_t threshold) {
    // The width comes first because the fixed offsets below rely on it: 6 columns up to the name,
    // 28 of name, 2 blanks, then the fields from column 36.
    expect(row.size() == 67, "row width");
    unsigned id = 0, flags = 0, value = 0, limit = 0;
    char raw[13] = {};
    expect(std::sscanf(row.substr(0, 5).c_str(), " %u", &id) == 1 && id == entry[0], "id");
    std::string name = row.substr(6, 28);
    // For an all-blank name find_last_not_of gives npos, and adding 1 wraps to 0, so the whole
    // string is erased and compares as empty.
    name.erase(name.find_last_not_of(' ') + 1);
    expect(name == smartAttrName(entry[0]), "name");
    expect(std::sscanf(row.c_str() + 36, "%x %u %u %12s", &flags, &value, &limit, raw) == 4,
           "row fields");
    expect(flags == entry[1] && value == entry[3] && limit == threshold, "flags, value, threshold");
    char expected[13];
    // The raw value lies low byte first in entry bytes 5 to 10: 01 02 03 00 00 00 must be shown as
    // 000000030201.
    std::snprintf(expected, sizeof expected, "%02x%02x%02x%02x%02x%02x", entry[10], entry[9],
                  entry[8], entry[7], entry[6], entry[5]);
    expect(std::strcmp(raw, expected) == 0, "raw value, most significant byte first");
}

void checkTable(const uint8_t* data, const uint8_t* thresholds) {
    Reports::taken.clear();
    SmartAttributeSectors sectors;
    expect(readSmartAttributeSectors(currentDrive(), sectors) == 1, "sectors read");
    expect(Reports::taken.empty(), "no report on a drive that answers");
    expect(std::memcmp(sectors.bytes, data, 512) == 0, "data sector as the drive sent it");
    expect(std::memcmp(sectors.bytes + 512, thresholds, 512) == 0, "threshold sector");
    // A wrong checksum only sets a flag; the read above must still have succeeded. Most fuzzed
    // sectors take this path.
    expect(sectors.dataChecksumBad == (sum(data) != 0), "data checksum");
    expect(sectors.thresholdsChecksumBad == (sum(thresholds) != 0), "threshold checksum");

    const std::vector<SmartTextLine> lines = smartAttributeLines(sectors);
    // `at` walks the lines in the order they must appear. Access goes through at(), so a table
    // that is too short throws and ends the run instead of being read past its end.
    size_t at = 0;
    expect(lines.at(at++).text.empty(), "empty first line");
    expect(lines.at(at++).color == kSmartLineHeading, "heading");
    // Slots are 12 bytes from offset 2, at most 30, and the first zero id ends the table even if
    // later slots are filled. The threshold comes from the same slot number, not from a matching
    // id: slot 2 pairs the entry at data[26] with thresholds[27].
    for (unsigned k = 0; k < 30 && data[2 + 12 * k] != 0; ++k) {
        expect(lines.at(at).color == kSmartLineRow, "row colour");
        checkRow(lines.at(at++).text, data + 2 + 12 * k, thresholds[2 + 12 * k + 1]);
    }
    expect(lines.at(at++).text.empty(), "empty line after the rows");
    char revision[64];
    // The revision is a little-endian word: bytes 10 00 print as 0010.
    std::snprintf(revision, sizeof revision, "%s%04x", toCp866("Версия карты атрибутов - ").c_str(),
                  data[0] | data[1] << 8);
    expect(lines.at(at++).text == revision, "revision");
    // Each bad checksum adds one line. Its text is not compared, but the count below proves that
    // nothing else was added.
    if (sum(data) != 0) ++at;
    if (sum(thresholds) != 0) ++at;
    expect(at == lines.size(), "line count");
}

// The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Gives an empty string when no line has that row, which then fails the label or field check of
// the caller. Where a line may rightly be absent, rowShown is asked instead.
std::string lineAt(const std::vector<SmartLogLine>& lines, int row) {
    for (const SmartLogLine& line : lines)
        if (line.row == row) return line.text;
    return {};
}

bool rowShown(const std::vector<SmartLogLine>& lines, int row) {
    for (const SmartLogLine& line : lines)
        if (line.row == row) return true;
    return false;
}

// The label must open the line, and it is converted first because the log lines are in CP866.
// `hex` selects the base in which the number is read.
unsigned numberAfter(const std::string& text, const char* label, bool hex = false) {
    const std::string prefix = toCp866(label);
    expect(text.rfind(prefix, 0) == 0, "log line label");
    unsigned long value = 0;
    expect(std::sscanf(text.c_str() + prefix.size(), hex ? "%lx" : "%lu", &value) == 1,
           "log line number");
    return static_cast<unsigned>(value);
}

// Reads log `address` from the drive: 1 and the record count when there are records to show.
unsigned checkLogRead(uint8_t address, const uint8_t* sector, SmartLog& log) {
    const bool selfTests = address == ata_smart::kSelfTestLog;
    // The index of the latest record is at byte 508 of the self-test log but at byte 1 of the
    // error log.
    const unsigned latest = sector[selfTests ? 508 : 1];
    const unsigned records = selfTests ? kSelfTestLogRecords : kErrorLogRecords;
    Reports::taken.clear();
    const int read = readSmartLog(currentDrive(), address, log);
    // Compared before `read` is looked at: the sector must be delivered even when it holds no
    // records to show.
    expect(std::memcmp(log.sector, sector, 512) == 0, "log sector as the drive sent it");
    expect(read == (latest >= 1 && latest <= records), "log has records to show");
    expect(Reports::taken.size() == (read ? 0u : 1u), "one report when there is nothing to show");
    if (!read) {
        expect(Reports::taken[0].first ==
                   (latest == 0 ? ReportKind::kInformation : ReportKind::kError),
               "empty log is information, an index beyond the records an error");
        // With 0 the record loops of both callers do not run.
        return 0;
    }
    expect(log.latest == latest, "latest record");
    expect(log.checksumBad == (sum(sector) != 0), "log checksum");
    // The capacity of the log, not `latest`, so the callers also format slots the drive may never
    // have filled.
    return records;
}

void checkSelfTestLog(const uint8_t* sector) {
    SmartLog log;
    const unsigned records = checkLogRead(ata_smart::kSelfTestLog, sector, log);
    for (unsigned n = 1; n <= records; ++n) {
        // Records count from 1 and take 24 bytes after a 2-byte head, so record 2 starts at byte
        // 26.
        const uint8_t* d = sector + 2 + 24 * (n - 1);
        const std::vector<SmartLogLine> lines = selfTestRecordLines(log, n);
        expect(numberAfter(lineAt(lines, 2), "\x03Запись # ") == n, "record number");
        expect(rowShown(lines, 3) == (sum(sector) != 0), "checksum note");
        expect(lineAt(lines, 4) == toCp866("Режим теста: ") + selfTestModeText(d[0]), "mode");
        expect(numberAfter(lineAt(lines, 6), "Код завершения: ", true) == d[1], "status");
        expect(numberAfter(lineAt(lines, 7), "Время окончания: ") == unsigned(d[2] | d[3] << 8),
               "lifetime hours");
        // The high nibble of the status decides: 0x20 gives 2 and no failure lines, 0x30 gives 3
        // and requires both. When they are absent, their rows must be missing altogether.
        const bool failure = (d[1] >> 4) > 2;
        expect(rowShown(lines, 9) == failure && rowShown(lines, 10) == failure, "failure lines");
        if (failure) {
            expect(
                numberAfter(lineAt(lines, 9), "Контрольная точка сбойного теста: ", true) == d[4],
                "checkpoint");
            expect(numberAfter(lineAt(lines, 10), "LBA сбойного сектора: ") == le32(d + 5),
                   "failing LBA");
        }
    }
}

void checkErrorLog(const uint8_t* sector) {
    SmartLog log;
    const unsigned records = checkLogRead(ata_smart::kSummaryErrorLog, sector, log);
    for (unsigned n = 1; n <= records; ++n) {
        // A record is 90 bytes: five 12-byte commands, then 30 bytes about the error, from offset
        // 60. Record 2 starts at byte 92.
        const uint8_t* r = sector + 2 + 90 * (n - 1);
        const std::vector<SmartLogLine> lines = errorRecordLines(log, n);
        expect(numberAfter(lineAt(lines, 2), "\x03Запись # ") == n, "record number");
        for (int k = 0; k < 5; ++k) {
            const uint8_t* c = r + 12 * k;
            unsigned b[8];
            unsigned long ms = 0;
            // Commands 0 to 4 stand on rows 6 to 10. All nine fields must convert, so a missing
            // row fails here before the values are used.
            expect(std::sscanf(lineAt(lines, 6 + k).c_str(), "%x %x %x %x %x %x %x %x %lu", &b[0],
                               &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &ms) == 9,
                   "command row");
            for (int i = 0; i < 8; ++i) expect(b[i] == c[i], "command register");
            expect(ms == le32(c + 8), "command time");
        }
        const uint8_t* e = r + 60;
        unsigned b[8], hours = 0;
        expect(std::sscanf(lineAt(lines, 14).c_str(), "%x %x %x %x %x %x %x %x %u", &b[0], &b[1],
                           &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &hours) == 9,
               "error row");
        // The first seven columns are error bytes 1 to 7; byte 0 is not shown among them. The
        // eighth column jumps to byte 27, the state.
        for (int i = 0; i < 7; ++i) expect(b[i] == e[1 + i], "error register");
        expect(b[7] == e[27] && hours == unsigned(e[28] | e[29] << 8), "state and hours");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Zeroed first, so a short input leaves zeros in the rest; input beyond 2048 bytes is ignored.
    uint8_t sectors[4][512] = {};
    std::memcpy(sectors, data, size < sizeof sectors ? size : sizeof sectors);
    const std::string texts[4] = {hexText(sectors[0]), hexText(sectors[1]), hexText(sectors[2]),
                                  hexText(sectors[3])};
    // Built in place, since MemoryFile cannot be copied. Each path names an open descriptor, so
    // the files must stay alive until the virtual PC has read them.
    MemoryFile files[4] = {{reinterpret_cast<const uint8_t*>(texts[0].data()), texts[0].size()},
                           {reinterpret_cast<const uint8_t*>(texts[1].data()), texts[1].size()},
                           {reinterpret_cast<const uint8_t*>(texts[2].data()), texts[2].size()},
                           {reinterpret_cast<const uint8_t*>(texts[3].data()), texts[3].size()}};
    std::string profileText =
        "[machine]\ncom1 none\ncom2 none\n[channel p]\nbase 1F0\ncontrol 3F6\n"
        "[drive p master]\nsectors 1000000\nlatency none\n";
    // The order must match the sectors in the input. The keys are appended last, so they fall
    // under the drive section that ends the text above.
    const char* keys[4] = {"smart-data-file ", "smart-thresholds-file ", "self-test-log-file ",
                           "error-log-file "};
    for (int i = 0; i < 4; ++i) {
        profileText += keys[i];
        profileText += files[i].path();
        profileText += '\n';
    }
    sim::Profile profile;
    std::string error;
    // The text is generated here and only the paths vary, so a refusal is a broken property, not
    // an input to skip.
    if (!sim::parseProfile(profileText, &profile, &error)) fail(error.c_str());
    auto pc = sim::VirtualPc::create(profile, &error);
    if (!pc) fail(error.c_str());
    platform::setMachine(pc.get());
    pc->setTimeScale(1e9);
    // Set anew for each input, so settings cannot carry over from an earlier one.
    configRecord = defaultConfigRecord();
    // The ports must be those given to channel p in the profile, or the commands would not reach
    // the virtual drive.
    currentDrive().ports() = Channel::at(0x1F0, 0x3F6);
    const ReportSink previous = setReportSink(Reports::sink);

    checkTable(sectors[0], sectors[1]);
    checkSelfTestLog(sectors[2]);
    checkErrorLog(sectors[3]);

    setReportSink(previous);
    // Detached before `pc` is destroyed on return, so the platform layer is not left pointing at a
    // dead machine.
    platform::setMachine(nullptr);
    return 0;
}
