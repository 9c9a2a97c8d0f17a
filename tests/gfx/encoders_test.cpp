/*
 * Checks the byte strings that the graphics back ends send to a terminal and the keys decoded from
 * what it sends back. Pictures of palette indexes become sixel data, kitty image chunks or
 * coloured block characters, and the tests compare the results with exact escape sequences. Most
 * encoders depend on their arguments alone; encodeCells also keeps the last sent cells in a vector
 * of the caller. KeyDecoder takes bytes with a time stamp and sorts them into keys and terminal
 * answers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/backends/kitty_encoder.h"
#include "gfx/backends/sixel_encoder.h"
#include "gfx/backends/terminal_input.h"
#include "gfx/backends/text_cells.h"

namespace {

// Pixels are given row by row and must number w * h, which is not checked here. The colour table
// keeps its default.
gfx::Picture tinyPicture(int w, int h, std::initializer_list<uint8_t> pixels) {
    gfx::Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(pixels);
    return p;
}

TEST(Sixel, BandsColoursAndRunsOfATinyPicture) {
    // Column 0 blue all the way down; column 1 black, then green in the seventh row.
    const gfx::Picture p = tinyPicture(2, 7, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2});
    const std::string s = gfx::encodeSixel(p, 2, 7);
    // Sixel colours are percentages: blue's 170 of 255 becomes 67.
    EXPECT_EQ(s.rfind("\033P0;1;0q\"1;1;2;7#0;2;0;0;0#1;2;0;0;67", 0), 0u) << s;
    EXPECT_NE(s.find("#15;2;100;100;100"), std::string::npos);
    // Band 1: black is column 1's six rows, blue column 0's (the empty tail is not sent);
    // band 2: one row, blue then green.
    const std::string body = s.substr(s.find("#15;2;100;100;100") + 17);
    // A data character is 63 plus a mask of six pixels, the top one being bit 0: '?' is none, '~'
    // all six, '@' the top one. '$' returns to the left edge for the next colour and '-' goes on
    // to the next band.
    EXPECT_EQ(body, "#0?~$#1~-#1@$#2?@\033\\");
}

TEST(Sixel, LongRunsAreCountedAndScalingRepeatsPixels) {
    const gfx::Picture p = tinyPicture(1, 1, {14});
    // One pixel is stretched to 10 by 6, so ten equal '~' columns shrink to the repeat form
    // "!10~".
    const std::string s = gfx::encodeSixel(p, 10, 6);
    EXPECT_NE(s.find("\"1;1;10;6"), std::string::npos);
    EXPECT_NE(s.find("#14!10~\033\\"), std::string::npos) << s;
}

TEST(Kitty, Base64) {
    EXPECT_EQ(gfx::base64(""), "");
    EXPECT_EQ(gfx::base64("f"), "Zg==");
    EXPECT_EQ(gfx::base64("fo"), "Zm8=");
    EXPECT_EQ(gfx::base64("foo"), "Zm9v");
    // The length is given because the zero byte would otherwise end the string after one
    // character.
    EXPECT_EQ(gfx::base64(std::string("\xff\x00\x80", 3)), "/wCA");
}

TEST(Kitty, PayloadIsChunkedAt4096WithTheKeysOnTheFirstChunkOnly) {
    const std::string payload(3073, 'x');  // 4100 base64 characters: one full chunk and 4
    const std::string s = gfx::kittyChunks("a=T,f=24", payload);
    const std::string b64 = gfx::base64(payload);
    // m=1 says that more chunks follow and m=0 marks the last. The cut at 4096 falls between
    // groups of four characters, so each chunk is valid base64 by itself.
    const std::string expected = "\033_Ga=T,f=24,m=1;" + b64.substr(0, 4096) + "\033\\" +
                                 "\033_Gm=0;" + b64.substr(4096) + "\033\\";
    EXPECT_EQ(s, expected);
    // A small payload is one chunk that says it is the last.
    EXPECT_EQ(gfx::kittyChunks("a=q", "abc"), "\033_Ga=q,m=0;YWJj\033\\");
}

TEST(Kitty, ImageCarriesItsSizeCellsAndRgbPixels) {
    gfx::Picture p = tinyPicture(2, 1, {4, 15});
    EXPECT_EQ(gfx::rgbBytes(p), std::string("\xaa\x00\x00\xff\xff\xff", 6));
    const std::string s = gfx::encodeKitty(p, 30, 20);
    // f=24 means three bytes per pixel; s and v give the picture in pixels, c and r the cells it
    // is stretched over.
    EXPECT_EQ(s.rfind("\033_Ga=T,f=24,s=2,v=1,i=1,p=1,c=30,r=20,C=1,q=2", 0), 0u) << s;
    EXPECT_EQ(s.substr(s.size() - 2), "\033\\");
}

struct CellCase {
    const char* name;
    uint8_t block[6];
    char32_t glyph;
    uint8_t fg, bg;
};

TEST(TextCells, SextantChoiceForA2x3Block) {
    // Pixels count 1, 2, 4, 8, 16, 32 from the top left, row by row, and the glyph is 1FB00h +
    // mask - 1. The masks 21 and 42, the half columns, have older characters and are left out of
    // that range. The diagonal is 2 + 4 + 32 = 38, less 1 and less the skipped 21, giving 1FB24h.
    const CellCase cases[] = {
        {"one colour", {2, 2, 2, 2, 2, 2}, U' ', 2, 2},
        {"top left pixel", {10, 0, 0, 0, 0, 0}, U'\U0001FB00', 10, 0},
        {"left column", {14, 0, 14, 0, 14, 0}, U'\u258C', 14, 0},
        {"right column", {0, 9, 0, 9, 0, 9}, U'\u2590', 9, 0},
        {"top row", {12, 12, 1, 1, 1, 1}, U'\U0001FB02', 12, 1},
        {"diagonal 2-3-6", {3, 8, 8, 3, 3, 8}, U'\U0001FB24', 8, 3},
        // a third colour goes to the nearer of the two: light green is nearer green than black
        {"third colour", {0, 0, 0, 2, 2, 10}, U'\U0001FB35', 2, 0},
    };
    for (const CellCase& c : cases) {
        const gfx::Cell cell = gfx::chooseCell(gfx::CellShape::sextant, c.block, gfx::kVgaColours);
        EXPECT_EQ(cell.glyph, c.glyph) << c.name;
        EXPECT_EQ(cell.fg, c.fg) << c.name;
        EXPECT_EQ(cell.bg, c.bg) << c.name;
    }
}

TEST(TextCells, QuadrantsAndHalfBlocks) {
    const uint8_t quad[4] = {0, 5, 5, 0};
    const gfx::Cell q = gfx::chooseCell(gfx::CellShape::quadrant, quad, gfx::kVgaColours);
    EXPECT_EQ(q.glyph, U'\u259E');  // upper right and lower left in the foreground
    EXPECT_EQ(q.fg, 5);
    EXPECT_EQ(q.bg, 0);
    // The lower half block is drawn in the foreground, so the bottom pixel gives fg and the top
    // one bg.
    const uint8_t half[2] = {4, 6};
    const gfx::Cell h = gfx::chooseCell(gfx::CellShape::halfBlock, half, gfx::kVgaColours);
    EXPECT_EQ(h.glyph, U'\u2584');
    EXPECT_EQ(h.fg, 6);
    EXPECT_EQ(h.bg, 4);
}

TEST(TextCells, ThinLinesSurviveDownscalingAndTextsBecomeCharacters) {
    gfx::Picture p;
    p.width = 40;
    p.height = 30;
    p.pixels.assign(40 * 30, 0);
    // A half cell covers 10 by 5 pixels here. Row 15 fills one of five rows in the lower half of
    // the middle cells, so choosing the commonest colour would lose the line.
    for (int x = 0; x < 40; ++x) p.pixels[15 * 40 + x] = 10;       // one row of light green
    p.texts.push_back(gfx::TextRun{0, 0, 20, 9, 15, "\x8c\x81"});  // "МБ"
    const std::vector<gfx::Cell> cells = gfx::cellsOf(p, gfx::CellShape::halfBlock, 4, 3);
    ASSERT_EQ(cells.size(), 12u);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(cells[4 + c].fg, 10) << c;  // the middle row of cells
    EXPECT_EQ(cells[0].glyph, U'М');
    EXPECT_EQ(cells[1].glyph, U'Б');
    EXPECT_EQ(cells[0].fg, 15);
}

TEST(TextCells, OnlyChangedRowsAreSentAgain) {
    std::vector<gfx::Cell> cells(4, gfx::Cell{U'\u2580', 1, 0});
    // Starts empty, so the first call sends both rows. Each call leaves in it what the terminal
    // now shows, for the next comparison.
    std::vector<gfx::Cell> shown;
    const std::string first =
        gfx::encodeCells(cells, 2, 2, gfx::kVgaColours, gfx::ColourDepth::ansi16, shown);
    // ANSI numbers have red and blue the other way round from VGA: colour 1, blue, is 34 as
    // foreground.
    EXPECT_EQ(first, "\033[1;1H\033[34;40m\u2580\u2580\033[2;1H\033[34;40m\u2580\u2580\033[0m");
    cells[3].fg = 14;
    const std::string second =
        gfx::encodeCells(cells, 2, 2, gfx::kVgaColours, gfx::ColourDepth::direct, shown);
    // Row 2 is sent whole, although just its second cell changed. Row 1 is left out even though
    // the colour depth is new: the cells decide, not the depth.
    EXPECT_EQ(second,
              "\033[2;1H\033[38;2;0;0;170;48;2;0;0;0m\u2580\033[38;2;255;255;85;48;2;0;0;0m\u2580"
              "\033[0m");
    EXPECT_EQ(gfx::encodeCells(cells, 2, 2, gfx::kVgaColours, gfx::ColourDepth::direct, shown), "");
}

TEST(TextCells, ColourDepths) {
    EXPECT_EQ(gfx::sgrColour(gfx::kVgaColours[14], true, gfx::ColourDepth::ansi16), "93");
    EXPECT_EQ(gfx::sgrColour(gfx::kVgaColours[1], false, gfx::ColourDepth::ansi16), "44");
    // White is the far corner of the 6x6x6 cube, 16 + 36 * 5 + 6 * 5 + 5 = 231. Dark grey, 85, is
    // nearer to level 88 of the grey ramp, entry 240, than to the cube's 95.
    EXPECT_EQ(gfx::sgrColour(gfx::kVgaColours[15], true, gfx::ColourDepth::palette256), "38;5;231");
    EXPECT_EQ(gfx::sgrColour(gfx::kVgaColours[8], true, gfx::ColourDepth::palette256), "38;5;240");
}

// Keys without a character appear as two numbers, 0 and then the scan code, so Up is 0, 72.
struct KeyCase {
    const char* name;
    const char* bytes;
    std::vector<int> keys;
};

TEST(TerminalInput, KeysAndAnswers) {
    const KeyCase cases[] = {
        {"letter and enter", "a\r", {'a', 13}},
        {"line feed is enter", "\n", {13}},
        {"cyrillic as cp866", "\xd0\x9f\xd1\x8f", {0x8F, 0xEF}},
        {"arrow", "\033[A", {0, 72}},
        {"keypad arrow", "\033OB", {0, 80}},
        {"F1 and F10", "\033OP\033[21~", {0, 59, 0, 68}},
        {"page down", "\033[6~", {0, 81}},
        {"alt letter is the letter", "\033x", {'x'}},
        {"answers are no keys", "\033_Gi=31;OK\033\\\033[4;480;640t\033[?62;4;22c", {}},
        {"unknown sequence is no key", "\033[200~z", {'z'}},
    };
    // Time is handed to the decoder instead of being read by it, so the tests can let a second
    // pass without sleeping.
    const auto t = gfx::KeyDecoder::Clock::now();
    for (const KeyCase& c : cases) {
        gfx::KeyDecoder d;
        d.feed(c.bytes, std::strlen(c.bytes), t);
        d.settle(t + std::chrono::seconds(1));
        EXPECT_EQ(std::vector<int>(d.keys().begin(), d.keys().end()), c.keys) << c.name;
    }
    gfx::KeyDecoder d;
    // The window size answer gives the height before the width: 480, then 640.
    const char* answers = "\033_Gi=31;OK\033\\\033[4;480;640t\033[?62;4;22c";
    d.feed(answers, std::strlen(answers), t);
    EXPECT_TRUE(d.answers().kittyGraphics);
    EXPECT_TRUE(d.answers().deviceAttributes);
    EXPECT_EQ(d.answers().attributes, (std::vector<int>{62, 4, 22}));
    EXPECT_EQ(d.answers().pixelWidth, 640);
    EXPECT_EQ(d.answers().pixelHeight, 480);
}

TEST(TerminalInput, LoneEscapeWaitsForWhatFollows) {
    gfx::KeyDecoder d;
    const auto t = gfx::KeyDecoder::Clock::now();
    d.feed("\033", 1, t);
    // No time has passed yet, so the escape is held back. Half a second later nothing has followed
    // and it becomes key 27.
    d.settle(t);
    EXPECT_TRUE(d.keys().empty());  // may be the start of a sequence
    d.settle(t + std::chrono::milliseconds(500));
    EXPECT_EQ(std::vector<int>(d.keys().begin(), d.keys().end()), std::vector<int>{27});
}

}  // namespace
