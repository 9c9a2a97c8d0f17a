/*
 * Checks the single row that shows a sector line being edited. layoutEditLine compares the edited
 * bytes with the stored ones and colours each byte's cells by whether they differ. The columns are
 * those of the dump rows.
 */
#include "editors/edit_line_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string cellsText(const DumpRow& row, int column, int width) {
    return dumpRowText(row).substr(static_cast<size_t>(column), static_cast<size_t>(width));
}

TEST(EditLineLayout, UnsavedBytesShowInTheHighlightColour) {
    uint8_t stored[16], edited[16];
    for (int i = 0; i < 16; ++i) stored[i] = edited[i] = static_cast<uint8_t>(0x30 + i);
    edited[0] = 0x41;
    edited[4] = 0x05;
    const DumpRow row = layoutEditLine(0x1F0, edited, stored, 16);

    EXPECT_EQ(cellsText(row, 0, 6), "001f0:");
    EXPECT_EQ(row.cells[0].colour, edit_colour::kAddress);
    EXPECT_EQ(cellsText(row, 6, 15),
              " 41 31 32 33\xB3"
              "05");
    // Byte 0 owns columns 7, 8 and 57. Byte 4 also owns the bar at 18, besides 19 and 61.
    for (int column : {7, 8, 57, 18, 19, 61}) {
        EXPECT_EQ(row.cells[column].colour, edit_colour::kUnsaved) << column;
    }
    EXPECT_EQ(row.cells[18].character, 0xB3);  // the bar takes the colour of its byte
    for (int column : {10, 11, 58, 21, 22, 62}) {
        EXPECT_EQ(row.cells[column].colour, edit_colour::kSaved) << column;
    }
    EXPECT_EQ(cellsText(row, 57, 16), "A123.56789:;<=>?");
    EXPECT_EQ(cellsText(row, 54, 3), "   ");
}

TEST(EditLineLayout, BytesBeyondTheCountAreBlank) {
    uint8_t bytes[16] = {0x10, 0x20, 0x7E, 0xFF, 0x00};
    // Passing one array twice leaves nothing unsaved. The array holds zeros after the fifth byte,
    // but the count of 5 keeps them from showing as "00", and here the later bars are blank too.
    const DumpRow row = layoutEditLine(0x12340, bytes, bytes, 5);
    EXPECT_EQ(cellsText(row, 0, 6 + 48),
              "12340: 10 20 7e ff\xB3"
              "00" +
                  std::string(9, ' ') + "   " + std::string(21, ' '));
    EXPECT_EQ(cellsText(row, 57, 16), ". ~\xFF." + std::string(11, ' '));
    EXPECT_EQ(row.cells[70].colour, edit_colour::kSaved);
}

}  // namespace
