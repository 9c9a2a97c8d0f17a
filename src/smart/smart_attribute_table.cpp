/*
 * Fetches a drive's SMART data and threshold sectors into one buffer and lays that buffer out as
 * coloured text lines. Reading and layout meet only in SmartAttributeSectors: the reader fills the
 * bytes and the checksum flags, and the layout works from them without touching the drive. Values
 * and thresholds are paired by position, so one entry offset serves both sectors. Failures are
 * reported while reading, and a table without thresholds can still be laid out.
 */
#include "smart/smart_attribute_table.h"

#include <algorithm>
#include <cstdio>

#include "ata/ata_codes.h"
#include "services/report.h"
#include "smart/smart_attr_names.h"
#include "smart/smart_command.h"
#include "smart/smart_switches.h"
#include "text/cp866.h"

namespace {

// Offsets within an attribute entry.
constexpr unsigned kId = 0, kFlags = 1, kValue = 3, kRawFirst = 5, kRawLast = 10;
// Offset of the threshold within a threshold entry.
constexpr unsigned kThreshold = 1;

// The raw value is stored low byte first and printed high byte first: entry bytes 5 to 10 holding
// 10 27 00 00 00 00 come out as 000000002710. The identifier in the threshold entry is not
// compared with the one in the data entry.
std::string attributeRow(const uint8_t* data, const uint8_t* thresholds, unsigned at) {
    const uint8_t* e = data + at;
    char row[96];
    std::snprintf(row, sizeof row, " %03u  %-28s  %02x   %3u     %3u   %02x%02x%02x%02x%02x%02x",
                  e[kId], smartAttrName(e[kId]), e[kFlags], e[kValue], thresholds[at + kThreshold],
                  e[kRawLast], e[kRawLast - 1], e[kRawLast - 2], e[kRawLast - 3], e[kRawLast - 4],
                  e[kRawFirst]);
    return row;
}

}  // namespace

int readSmartAttributeSectors(DriveHandle& drive, SmartAttributeSectors& sectors) {
    uint8_t* data = sectors.bytes;
    // A probe left unanswered leaves the drive busy: what follows would read its status.
    if (!smartEnsureEnabled(drive) || smartCommand(drive, ata_smart::kReadData, 0, 0) != 0 ||
        smartReadSector(drive, data) != 1) {
        reportError(cp866("Ошибка чтения блока атрибутов"));
        return 0;
    }
    // A wrong checksum does not stop the read; it only adds a note under the table.
    sectors.dataChecksumBad = !smartChecksumOk(data);

    uint8_t* thresholds = sectors.bytes + SmartAttributeSectors::kThresholdsAt;
    if (smartCommand(drive, ata_smart::kReadThresholds, 0, 0) != 0 ||
        smartReadSector(drive, thresholds) != 1) {
        // What a partial transfer left is not a threshold: the table goes on with zeros.
        std::fill(thresholds, thresholds + kSmartSectorBytes, uint8_t{0});
        reportError(cp866("Ошибка чтения блока предельных значений"));
        return 1;
    }
    sectors.thresholdsChecksumBad = !smartChecksumOk(thresholds);
    return 1;
}

std::vector<SmartTextLine> smartAttributeLines(const SmartAttributeSectors& sectors) {
    const uint8_t* data = sectors.bytes;
    const uint8_t* thresholds = sectors.bytes + SmartAttributeSectors::kThresholdsAt;
    std::vector<SmartTextLine> lines;
    lines.push_back({kSmartLineEmpty, ""});
    lines.push_back({kSmartLineHeading,
                     toCp866(" ID       Описание               Флаги Значение Порог     RAW")});
    for (unsigned k = 0; k < kSmartAttributeEntries; ++k) {
        // Entry 0 starts at byte 2 and entry 29 at byte 350, so the last entry ends at byte 361,
        // well inside the sector.
        const unsigned at = smartEntryOffset(k);
        if (data[at + kId] == 0) break;
        lines.push_back({kSmartLineRow, attributeRow(data, thresholds, at)});
    }
    lines.push_back({kSmartLineEmpty, ""});
    char revision[64];
    // The revision is the sector's first two bytes, low byte first: 10 00 prints as 0010.
    std::snprintf(revision, sizeof revision, cp866("Версия карты атрибутов - %04x"),
                  static_cast<unsigned>(data[0] | data[1] << 8));
    lines.push_back({kSmartLineHeading, revision});
    if (sectors.dataChecksumBad) {
        lines.push_back({kSmartLineHeading, toCp866("Неверная контрольная сумма блока атрибутов")});
    }
    if (sectors.thresholdsChecksumBad) {
        lines.push_back(
            {kSmartLineHeading, toCp866("Неверная контрольная сумма блока предельных значений")});
    }
    return lines;
}
