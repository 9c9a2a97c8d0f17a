// The SMART attribute table: reading the data and threshold sectors, and turning them into the
// text lines the attribute window shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DriveHandle;

// Bytes 0-511: the READ DATA sector; 512-1023: the READ ATTRIBUTE THRESHOLDS sector (zeros when
// it could not be read). A checksum flag is set only for a sector that was read.
struct SmartAttributeSectors {
    static constexpr size_t kThresholdsAt = 512;
    uint8_t bytes[1024] = {};
    bool dataChecksumBad = false;
    bool thresholdsChecksumBad = false;
};

// Reads both sectors, SMART made sure of first. On a data sector that cannot be read: the error
// "Ошибка чтения блока атрибутов" and 0 (no table). On a threshold sector that cannot be read:
// the error "Ошибка чтения блока предельных значений", thresholds 0, and 1.
int readSmartAttributeSectors(DriveHandle& drive, SmartAttributeSectors& sectors);

// A line of the window: its colour index in the window's palette and its text (CP866).
struct SmartTextLine {
    uint8_t color;
    std::string text;
};
constexpr uint8_t kSmartLineEmpty = 0, kSmartLineHeading = 2, kSmartLineRow = 3;

// An empty line, the heading, one row per attribute entry up to the first empty one (30 at
// most), an empty line, the map revision; then a note for each sector whose checksum is wrong.
std::vector<SmartTextLine> smartAttributeLines(const SmartAttributeSectors& sectors);

// The number of attribute entries in a data sector, and where entry k starts.
constexpr unsigned kSmartAttributeEntries = 30;
constexpr unsigned smartEntryOffset(unsigned k) {
    return 2 + 12 * k;
}
