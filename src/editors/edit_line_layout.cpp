/*
 * Lays out one editor line, comparing each edited byte with its stored one to choose the colour
 * shared by its hex and character cells.
 */
#include "editors/edit_line_layout.h"

#include <cstdio>

DumpRow layoutEditLine(uint32_t address, const uint8_t* edited, const uint8_t* stored,
                       int present) {
    DumpRow row;
    row.kind = DumpRow::Kind::kData;
    row.offset = address;
    for (DumpCell& cell : row.cells) cell = DumpCell{' ', edit_colour::kSaved};
    char text[16];
    std::snprintf(text, sizeof text, "%05lx:", static_cast<unsigned long>(address));
    putDumpText(row, 0, text, edit_colour::kAddress);
    for (int i = 0; i < kEditLineBytes && i < present; ++i) {
        const uint8_t b = edited[i];
        const uint8_t colour = b == stored[i] ? edit_colour::kSaved : edit_colour::kUnsaved;
        std::snprintf(text, sizeof text, " %02x", b);
        putDumpText(row, kDumpHexColumn + 3 * i, text, colour);
        if (i == 4 || i == 8 || i == 12) {
            // Written after the hex text, the bar replaces the leading space of cells 4, 8 and 12
            // and takes the colour of the byte to its right.
            row.cells[kDumpHexColumn + 3 * i] = DumpCell{kDumpGroupBar, colour};
        }
        row.cells[kDumpCharColumn + i] = DumpCell{b < 0x20 ? uint8_t{'.'} : b, colour};
    }
    return row;
}
