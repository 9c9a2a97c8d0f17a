#include "editors/dump_layout.h"

#include <cstdio>

#include "text/cp866.h"

namespace {

void putChar(DumpRow& row, int column, uint8_t character, uint8_t colour) {
    if (column < kDumpRowWidth) row.cells[column] = DumpCell{character, colour};
}

DumpRow blockHeader(uint32_t offset) {
    static const std::string label = toCp866(" * Блок %04x");
    DumpRow row;
    row.kind = DumpRow::Kind::kBlockHeader;
    row.offset = offset;
    char text[32];
    std::snprintf(text, sizeof text, label.c_str(), static_cast<unsigned>(offset / 512));
    putDumpText(row, 0, text, dump_colour::kText);
    return row;
}

DumpRow dataLine(const DumpViewSettings& view, const ByteReader& readByte, uint32_t offset,
                 int column) {
    DumpRow row;
    row.kind = DumpRow::Kind::kData;
    row.offset = offset;
    char text[16];
    // Offset 612h prints as "00612:", or as "00012:" when block-relative. Five digits and the
    // colon fill columns 0 to 5, right up to the first hex cell.
    std::snprintf(text, sizeof text,
                  "%05lx:", static_cast<unsigned long>(view.blockRelative ? offset % 512 : offset));
    putDumpText(row, 0, text, dump_colour::kAddress);

    for (int i = 0; i < kDumpCellsShown; ++i) {
        // Sideways scrolling moves the bytes but not the address: with column 10 and 16 bytes per
        // line, cells 0 to 5 show bytes 10 to 15 and the others are blank.
        const uint64_t byteInLine = static_cast<uint64_t>(column) + i;
        const uint64_t position = offset + byteInLine;
        const bool shown =
            position < view.length && byteInLine < static_cast<uint64_t>(view.bytesPerLine);
        const int hexColumn = kDumpHexColumn + 3 * i;
        if (shown) {
            const uint8_t value = readByte(static_cast<uint32_t>(position));
            std::snprintf(text, sizeof text, " %02x", value);
            putDumpText(row, hexColumn, text, dump_colour::kHex);
            // Only codes below 20h become dots; higher ones, including those from 80h, are stored
            // as their CP866 characters.
            if (value < 0x20) {
                putChar(row, kDumpCharColumn + i, '.', dump_colour::kSeparator);
            } else {
                putChar(row, kDumpCharColumn + i, value, dump_colour::kText);
            }
        } else {
            putDumpText(row, hexColumn, "   ", dump_colour::kHex);
            putChar(row, kDumpCharColumn + i, ' ', dump_colour::kText);
        }
        // This comes after the hex text because the bar replaces the cell's leading space, as at
        // column 18 for cell 4.
        if (i == 4 || i == 8 || i == 12) {
            putChar(row, hexColumn, kDumpGroupBar, dump_colour::kSeparator);
        }
    }
    // Columns 54 to 79 around the character cells keep the row's blanks in the hex colour.
    return row;
}

}  // namespace

std::vector<DumpRow> layoutDump(const DumpViewSettings& view, const ByteReader& readByte,
                                int firstLine, int column, int rowCount) {
    std::vector<DumpRow> rows;
    rows.reserve(rowCount > 0 ? static_cast<size_t>(rowCount) : 0);
    // A header takes a screen row but no dump line, so the loop counts finished rows rather than
    // lines.
    for (int line = firstLine; static_cast<int>(rows.size()) < rowCount; ++line) {
        const uint32_t offset = dumpLineOffset(view, line);
        if (offset >= view.length) break;
        // Unsigned on purpose: a buffer shorter than 16 bytes still gets its header.
        if (offset % 512 == 0 && view.length - 16u > offset) {
            rows.push_back(blockHeader(offset));
            if (static_cast<int>(rows.size()) == rowCount) break;
        }
        rows.push_back(dataLine(view, readByte, offset, column));
    }
    // Rows past the end of the buffer are filled in as blank ones, so the caller gets the full
    // count.
    rows.resize(rowCount > 0 ? static_cast<size_t>(rowCount) : 0);
    return rows;
}

void putDumpText(DumpRow& row, int column, const char* text, uint8_t colour) {
    for (; *text != '\0' && column < kDumpRowWidth; ++text, ++column) {
        row.cells[column] = DumpCell{static_cast<uint8_t>(*text), colour};
    }
}

std::string dumpRowText(const DumpRow& row) {
    std::string text;
    for (const DumpCell& cell : row.cells) text.push_back(static_cast<char>(cell.character));
    return text;
}
