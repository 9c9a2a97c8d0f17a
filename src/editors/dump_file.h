// Writing a region of the exchange buffer to a file: the raw bytes, or a text dump of lines of
// the viewer's width with optional block headers, addresses and a character column. The file
// is replaced only once it is complete, so a failed save never leaves a half-written dump.
#pragma once

#include <cstdint>
#include <string>

#include "editors/dump_layout.h"

// The check boxes of the save dialog.
namespace dump_option {
constexpr uint16_t kBlockNumbers = 1 << 0;
constexpr uint16_t kAddresses = 1 << 1;
constexpr uint16_t kCharacters = 1 << 2;
}  // namespace dump_option

struct DumpRegion {
    uint32_t start = 0;
    uint32_t size = 0;
};

// The region's bytes in whole words from its start: a region of odd size gets one byte more
// (never a byte beyond `blockSize`).
std::string binaryDump(const ByteReader& readByte, DumpRegion region, uint32_t blockSize);

// The text dump, CP866 with CR LF line ends: every line is preceded by a line break, so the
// text begins with one and ends without one. With block numbers the start is first rounded
// down to a multiple of 16 (the region moves with it). Only whole lines of `bytesPerLine` are
// written. `bufferLength` decides, as in the viewer, which block starts get a header.
std::string formattedDump(const ByteReader& readByte, DumpRegion region, int bytesPerLine,
                          uint16_t options, uint32_t bufferLength);

enum class DumpFileResult { kWritten, kOutOfRange, kCannotWrite };

// Checks the region against the buffer length (64-bit, so start + size cannot wrap), then
// writes the file. Nothing is created unless the region is inside the buffer.
struct DumpRequest {
    DumpRegion region;
    bool formatted = true;
    int bytesPerLine = 16;
    uint16_t options = 0;
    uint32_t bufferLength = 0;
    uint32_t blockSize = 0;
};
DumpFileResult writeDumpFile(const char* path, const ByteReader& readByte,
                             const DumpRequest& request);
