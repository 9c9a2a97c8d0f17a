/*
 * Checks layoutDump, which turns a buffer and the view settings into rows of coloured cells. A
 * test loads its bytes with useBuffer, changes view_ where needed, and compares pieces of the rows
 * it gets back. In a row the address takes columns 0 to 5, the hex cells start at 6 and the
 * characters at 57. Line numbers count data lines, while block headers take up screen rows of
 * their own.
 */
#include "editors/dump_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp866.h"

namespace {

// A buffer laid out like "Заполнение блоками": block number in bytes 0..3, "* MORV *" at 16.
std::vector<uint8_t> numberedBlocks(uint32_t length) {
    // The last block needs at least 25 bytes, since the number, the mark and the zero are written
    // without a check against the length.
    std::vector<uint8_t> bytes(length, 0xFF);
    for (uint32_t block = 0; block * 512 < length; ++block) {
        // The number is stored low byte first: block 1 becomes 01 00 00 00.
        for (int i = 0; i < 4; ++i) bytes[block * 512 + i] = static_cast<uint8_t>(block >> 8 * i);
        const std::string mark = "* MORV *";
        for (size_t i = 0; i < mark.size(); ++i) bytes[block * 512 + 16 + i] = mark[i];
        bytes[block * 512 + 24] = 0;
    }
    return bytes;
}

// A byte's value is the low byte of its offset, so a hex cell shows which offset was read.
std::vector<uint8_t> counting(uint32_t length) {
    std::vector<uint8_t> bytes(length);
    for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

class DumpLayoutTest : public ::testing::Test {
  protected:
    void useBuffer(std::vector<uint8_t> bytes) {
        bytes_ = std::move(bytes);
        // Keeps the length in step with the bytes; the other view settings stay as the test set
        // them.
        view_.length = static_cast<uint32_t>(bytes_.size());
    }
    std::vector<DumpRow> rows(int firstLine, int column = 0, int count = 21) {
        // at() throws for an offset past the end, so a layout that reads too far fails the test
        // instead of going unnoticed.
        return layoutDump(
            view_, [this](uint32_t offset) { return bytes_.at(offset); }, firstLine, column, count);
    }
    static std::string text(const DumpRow& row, int column, int width) {
        return dumpRowText(row).substr(static_cast<size_t>(column), static_cast<size_t>(width));
    }

    DumpViewSettings view_;
    std::vector<uint8_t> bytes_;
};

TEST_F(DumpLayoutTest, BlockHeadersAboveEachBlockStart) {
    useBuffer(numberedBlocks(1024));
    auto shown = rows(0);
    ASSERT_EQ(shown[0].kind, DumpRow::Kind::kBlockHeader);
    EXPECT_EQ(text(shown[0], 0, 12), toCp866(" * Блок 0000"));
    // Cell 0 of a header is a space, so cell 1 is the first visible character, the asterisk.
    EXPECT_EQ(shown[0].cells[1].colour, dump_colour::kText);
    EXPECT_EQ(shown[1].kind, DumpRow::Kind::kData);
    EXPECT_EQ(text(shown[1], 0, 6), "00000:");
    EXPECT_EQ(text(shown[2], 0, 6), "00010:");

    shown = rows(0x20);  // line 20h starts at 200h
    ASSERT_EQ(shown[0].kind, DumpRow::Kind::kBlockHeader);
    EXPECT_EQ(text(shown[0], 0, 12), toCp866(" * Блок 0001"));
    EXPECT_EQ(text(shown[1], 0, 6), "00200:");
    // Headers take rows but not lines: 20 data rows below one header.
    EXPECT_EQ(text(shown[20], 0, 6), "00330:");
}

TEST_F(DumpLayoutTest, HeaderDependsOnLengthMinus16Unsigned) {
    struct Case {
        uint32_t length;
        // Length 16 gives 0 and no header, 17 gives 1. Length 10 wraps to FFFFFFFAh, so even such
        // a short buffer has its header.
        bool header;
    } cases[] = {{16, false}, {17, true}, {10, true}, {1, true}, {512, true}};
    for (const Case& c : cases) {
        useBuffer(counting(c.length));
        EXPECT_EQ(rows(0)[0].kind == DumpRow::Kind::kBlockHeader, c.header) << c.length;
    }
}

TEST_F(DumpLayoutTest, RowsBeyondTheEndAreBlank) {
    // Sixteen bytes fill one line and get no header, so row 0 is data and the blank rows start at
    // 1.
    useBuffer(counting(16));
    const auto shown = rows(0, 0, 5);
    EXPECT_EQ(shown[0].kind, DumpRow::Kind::kData);
    for (int r = 1; r < 5; ++r) {
        EXPECT_EQ(shown[r].kind, DumpRow::Kind::kBlank);
        EXPECT_EQ(dumpRowText(shown[r]), std::string(kDumpRowWidth, ' '));
        EXPECT_EQ(shown[r].cells[10].colour, dump_colour::kHex);
    }
}

TEST_F(DumpLayoutTest, HexAndCharacterCellsWithTheirColours) {
    std::vector<uint8_t> bytes = counting(32);
    bytes[16] = 'A';
    bytes[17] = 0x1F;
    bytes[18] = 0xE0;  // "р" in CP866
    useBuffer(bytes);
    const DumpRow line = rows(1, 0, 1)[0];  // line 1: offset 10h, no block start
    EXPECT_EQ(text(line, 0, 54),
              "00010: 41 1f e0 13\xB3"
              "14 15 16 17\xB3"
              "18 19 1a 1b\xB3"
              "1c 1d 1e 1f");
    EXPECT_EQ(line.cells[0].colour, dump_colour::kAddress);
    EXPECT_EQ(line.cells[7].colour, dump_colour::kHex);
    // Each byte takes three columns, so the first bar, after four bytes, is in column 18, where a
    // space would otherwise stand.
    EXPECT_EQ(line.cells[6 + 3 * 4].colour, dump_colour::kSeparator);
    EXPECT_EQ(text(line, 54, 3), "   ");
    EXPECT_EQ(text(line, 57, 4), "A.\xE0.");
    EXPECT_EQ(line.cells[57].colour, dump_colour::kText);
    // The dot that replaces 1Fh has the separator colour, which tells it from a real full stop in
    // the data. E0h keeps its CP866 letter.
    EXPECT_EQ(line.cells[58].colour, dump_colour::kSeparator);
    EXPECT_EQ(line.cells[59].colour, dump_colour::kText);
}

TEST_F(DumpLayoutTest, ShortLastLineHasBlankCellsButKeepsTheBars) {
    useBuffer(counting(0x25));
    // 25h bytes leave five for the line at 20h.
    const DumpRow last = rows(0, 0, 4)[3];  // header, 0, 10h, 20h
    EXPECT_EQ(text(last, 0, 54),
              "00020: 20 21 22 23\xB3"
              "24" +
                  std::string(9, ' ') + "\xB3" + std::string(11, ' ') + "\xB3" +
                  std::string(11, ' '));
    EXPECT_EQ(text(last, 57, 16), " !\"#$" + std::string(11, ' '));
}

TEST_F(DumpLayoutTest, BlockRelativeAddresses) {
    useBuffer(counting(1024));
    view_.blockRelative = true;
    const auto shown = rows(0x21, 0, 1);
    EXPECT_EQ(text(shown[0], 0, 6), "00010:");
    // Only the address shown is relative, 210h less the block start 200h; the row's offset stays
    // absolute.
    EXPECT_EQ(shown[0].offset, 0x210u);
}

TEST_F(DumpLayoutTest, WideLinesScrollSidewaysByWholeBytes) {
    useBuffer(counting(1024));
    view_.bytesPerLine = 24;
    auto line = rows(1, 0, 1)[0];
    EXPECT_EQ(line.offset, 0x18u);
    EXPECT_EQ(text(line, 6, 12), " 18 19 1a 1b");

    // The line starts at 18h, so column 8 begins with byte 20h, and the sixteenth cell, at 6 + 45,
    // holds 2Fh.
    line = rows(1, 8, 1)[0];  // bytes 8..23 of the line
    EXPECT_EQ(text(line, 6, 3), " 20");
    EXPECT_EQ(text(line, 6 + 45, 3), " 2f");
    // The address remains that of the line start, however far the bytes are scrolled.
    EXPECT_EQ(text(line, 0, 6), "00018:");

    // Fourteen bytes remain, 22h to 2Fh, so the last one is in cell 13, at 6 + 39, and its
    // character "/" at 57 + 13.
    line = rows(1, 10, 1)[0];  // bytes 10..23 and two blank cells
    EXPECT_EQ(text(line, 6, 3), " 22");
    EXPECT_EQ(text(line, 6 + 39, 3), " 2f");
    EXPECT_EQ(text(line, 6 + 42, 6), "      ");
    EXPECT_EQ(text(line, 57 + 13, 3), "/  ");
}

TEST_F(DumpLayoutTest, ShiftedLinesStartLater) {
    useBuffer(counting(1024));
    view_.displayShift = 3;
    const auto shown = rows(0, 0, 2);
    // Offset 3 is no block start: no header.
    EXPECT_EQ(shown[0].kind, DumpRow::Kind::kData);
    EXPECT_EQ(text(shown[0], 0, 9), "00003: 03");
    EXPECT_EQ(text(shown[1], 0, 9), "00013: 13");
}

TEST_F(DumpLayoutTest, HeaderOnTheLastRowPushesItsLineOffScreen) {
    useBuffer(counting(1024));
    // With two rows the header uses up the second, and the line at 200h finds no room.
    const auto shown = rows(0x1F, 0, 2);  // line 1F0h, then the header of block 1
    EXPECT_EQ(text(shown[0], 0, 6), "001f0:");
    EXPECT_EQ(shown[1].kind, DumpRow::Kind::kBlockHeader);
}

}  // namespace
