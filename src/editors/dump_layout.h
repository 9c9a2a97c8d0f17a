// The buffer viewer's screen as cells, worked out without any view: which rows hold block
// headers, which line each data row shows, and the address, hex and character columns. The
// viewer copies these cells into its draw buffer; tests read them directly.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editors/dump_view_state.h"

// Colour entries of the viewer's palette.
namespace dump_colour {
constexpr uint8_t kSeparator = 1;  // "│" between groups of four, "." for control bytes
constexpr uint8_t kAddress = 2;
constexpr uint8_t kText = 3;  // block headers and printable characters
constexpr uint8_t kHex = 6;   // hex digits and blanks
}  // namespace dump_colour

struct DumpCell {
    uint8_t character = ' ';  // CP866
    uint8_t colour = dump_colour::kHex;
};

constexpr int kDumpRowWidth = 80;
constexpr int kDumpHexColumn = 6;        // cell i at 6 + 3i
constexpr int kDumpCharColumn = 57;      // cell i at 57 + i
constexpr int kDumpCellsShown = 16;      // bytes of a line the screen shows at once
constexpr uint8_t kDumpGroupBar = 0xB3;  // "│" (CP866) before the hex cells 4, 8 and 12

struct DumpRow {
    enum class Kind { kBlank, kBlockHeader, kData };
    Kind kind = Kind::kBlank;
    uint32_t offset = 0;  // the line's start (data rows) or the block's start (headers)
    std::array<DumpCell, kDumpRowWidth> cells{};
};

using ByteReader = std::function<uint8_t(uint32_t offset)>;

// `rowCount` screen rows from line `firstLine` on, with the line scrolled sideways by
// `column` bytes.
std::vector<DumpRow> layoutDump(const DumpViewSettings& view, const ByteReader& readByte,
                                int firstLine, int column, int rowCount);

// Writes `text` (CP866) into the row from `column`, cut at the row's end.
void putDumpText(DumpRow& row, int column, const char* text, uint8_t colour);

// The characters of a row as they are stored (CP866), trailing blanks kept.
std::string dumpRowText(const DumpRow& row);
