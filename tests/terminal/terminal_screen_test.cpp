// The terminal's character screen without a window: what each received byte and escape
// sequence does to the cells, the cursor and the modes; wrap; scrolling and clearing with a log.
#include "terminal/terminal_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "terminal/terminal_log.h"
#include "terminal_fixture.h"

namespace {

// Feeds bytes to a TerminalScreen and checks the cells, cursor and modes they leave behind. Bytes
// go into a ring buffer first and are then handed to receive() one at a time, together with the
// ring, from which a position sequence takes its own following bytes. A cell keeps the character
// in its low byte and the colour index in its high byte. The screen's block lives on the virtual
// machine, so the screen is made after the machine boots and dropped before the machine goes.
constexpr int kWidth = 79, kLastRow = 20;  // the terminal window's screen

// The text must not be longer than 79 characters: the subtraction is unsigned and would wrap round
// to a huge count.
std::string padded(const std::string& text) {
    return text + std::string(kWidth - text.size(), ' ');
}

// Binary mode keeps the CR LF pairs as written. A file that cannot be opened gives the same empty
// string as an empty one.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TerminalScreenTest : public TerminalMachineTest {
  protected:
    void SetUp() override {
        TerminalMachineTest::SetUp();
        makeScreen();
    }
    void makeScreen() {
        screen_ = std::make_unique<TerminalScreen>(kWidth, kLastRow);
        ASSERT_TRUE(screen_->allocated());
    }
    // The screen again, its block on a machine booted on a manual clock.
    void restartOnManualClock() {
        // The old block belongs to the machine that is about to be replaced, so it is released
        // while that machine still exists.
        screen_.reset();
        bootOnManualClock();
        makeScreen();
    }
    void TearDown() override {
        // The order matters: the screen holds a pointer to the log and a block on the machine, so
        // it goes first. The log is closed before its file is removed, and the base class takes
        // the machine away last.
        screen_.reset();
        log_.close();
        if (!logPath_.empty()) std::remove(logPath_.c_str());
        TerminalMachineTest::TearDown();
    }
    // As the idle processing hands bytes over: each one taken from the ring buffer, which also
    // holds the bytes that follow (the position bytes of ESC "=").
    void feed(const std::string& bytes) {
        // Everything is queued before the first byte is handled, so ESC "=" finds its position
        // bytes without waiting. One receive() may take several bytes, which is why the loop asks
        // for the count again each time. More than 4096 bytes at once would overwrite unread ones.
        for (char c : bytes) ring_.put(static_cast<uint8_t>(c));
        while (ring_.count() > 0) screen_->receive(ring_.get(), ring_);
    }
    void openLog() {
        // One file per process: ctest runs the tests of this fixture side by side.
        logPath_ =
            testing::TempDir() + "terminal_screen_test." + std::to_string(::getpid()) + ".log";
        ASSERT_TRUE(log_.open(logPath_));
        screen_->setLog(&log_);
    }
    char charAt(int row, int column) const {
        return static_cast<char>(screen_->cell(row, column) & 0xFF);
    }
    uint8_t colorAt(int row, int column) const {
        return static_cast<uint8_t>(screen_->cell(row, column) >> 8);
    }

    RingBuffer ring_{4096};
    std::unique_ptr<TerminalScreen> screen_;
    TerminalLog log_;
    std::string logPath_;
};

struct Cell {
    int row, column;
    char character;
    uint8_t color;
};

// Position and escape state are checked in every case; rows and cells only where the case lists
// them, so an empty list means unchecked, not blank.
struct ByteCase {
    const char* name;
    std::string bytes;
    int x, y;
    std::vector<std::pair<int, std::string>> rows;  // whole rows, blank-padded
    std::vector<Cell> cells;
    bool escape = false;
};

class TerminalBytes : public TerminalScreenTest, public ::testing::WithParamInterface<ByteCase> {};

TEST_P(TerminalBytes, LeaveTheScreenAndCursorAsTheTableSays) {
    const ByteCase& c = GetParam();
    feed(c.bytes);
    EXPECT_EQ(screen_->x(), c.x);
    EXPECT_EQ(screen_->y(), c.y);
    EXPECT_EQ(screen_->escape(), c.escape);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(screen_->rowText(row), padded(text)) << row;
    for (const Cell& cell : c.cells) {
        EXPECT_EQ(charAt(cell.row, cell.column), cell.character) << cell.row << "," << cell.column;
        EXPECT_EQ(colorAt(cell.row, cell.column), cell.color) << cell.row << "," << cell.column;
    }
}

using namespace terminal_color;
// Kept apart from the text after it: in one literal, a following hex digit such as the 1 of "1A"
// would be read as part of the \x escape.
const std::string kEsc = "\x1B";

// In a position sequence the row byte counts from 33 and the column byte from 32: 22h 25h gives
// row 34 - 33 = 1 and column 37 - 32 = 5, and FFh FFh is cut to row 20, column 78. A control code
// without a function of its own is shown 20h higher in the control colour, so a tab (09h) becomes
// 29h, ")". After ESC an unknown byte is stored as it is, in the error colour.
INSTANTIATE_TEST_SUITE_P(
    Table, TerminalBytes,
    ::testing::Values(
        ByteCase{"LineEndThenText", "AB\r\nC", 1, 1, {{0, "AB"}, {1, "C"}}, {{0, 0, 'A', kNormal}}},
        ByteCase{"PositionSequence", kEsc + "=\x22\x25", 5, 1, {}, {}},
        ByteCase{"PositionRowAtOrBelow32IsTheTopRow", kEsc + "= \x30", 16, 0, {}, {}},
        ByteCase{"PositionColumnBelow32IsColumn0", kEsc + "=\x25\x10", 0, 4, {}, {}},
        ByteCase{"PositionClampedToTheScreen", kEsc + "=\xFF\xFF", 78, 20, {}, {}},
        ByteCase{"HighlightThenNormal",
                 kEsc + ")X" + kEsc + "(Y",
                 2,
                 0,
                 {{0, "XY"}},
                 {{0, 0, 'X', kHighlight}, {0, 1, 'Y', kNormal}}},
        ByteCase{"TabShowsAsControlCharacter", "\t", 1, 0, {}, {{0, 0, ')', kControl}}},
        ByteCase{"ControlCodesBelow20hShiftedUp",
                 std::string("\x01\x1F", 2),
                 2,
                 0,
                 {{0, "!?"}},
                 {{0, 1, '?', kControl}}},
        ByteCase{"BackspaceStepsBack", "AB\bC", 2, 0, {{0, "AC"}}, {}},
        ByteCase{"BackspaceAtColumn0Stays", "\bA", 1, 0, {{0, "A"}}, {}},
        ByteCase{"HomeKeepsTheText", "AB\r\nCD\x1E", 0, 0, {{0, "AB"}, {1, "CD"}}, {}},
        ByteCase{"CtrlZClears", "AB\r\nCD\x1A", 0, 0, {{0, ""}, {1, ""}}, {{0, 0, ' ', kNormal}}},
        ByteCase{"EscapePlusClears", "AB" + kEsc + "+C", 1, 0, {{0, "C"}}, {}},
        ByteCase{"Escape1And2DoNothing",
                 kEsc + "1A" + kEsc + "2B",
                 2,
                 0,
                 {{0, "AB"}},
                 {{0, 1, 'B', kNormal}}},
        ByteCase{"OtherEscapedByteInTheErrorColour",
                 kEsc + "QR",
                 2,
                 0,
                 {{0, "QR"}},
                 {{0, 0, 'Q', kError}, {0, 1, 'R', kNormal}}},
        ByteCase{"EscapedBackspaceStoredUnchanged", kEsc + "\b", 1, 0, {}, {{0, 0, '\b', kError}}},
        ByteCase{"EscapedLineFeedStoredUnchanged", kEsc + "\n", 1, 0, {}, {{0, 0, '\n', kError}}},
        ByteCase{
            "CarriageReturnKeepsTheEscape", kEsc + "\r)X", 1, 0, {}, {{0, 0, 'X', kHighlight}}},
        ByteCase{"CtrlZClearsAndKeepsTheEscape",
                 "AB" + kEsc + "\x1A)X",
                 1,
                 0,
                 {{0, "X"}},
                 {{0, 0, 'X', kHighlight}}},
        ByteCase{"SecondEscEndsTheEscape", kEsc + kEsc + "Q", 1, 0, {}, {{0, 0, 'Q', kNormal}}},
        ByteCase{"ClearReturnsToTheNormalColour",
                 kEsc + ")" + "\x1A" + "X",
                 1,
                 0,
                 {},
                 {{0, 0, 'X', kNormal}}},
        ByteCase{"LoneEscLeavesEscapeOn", "A" + kEsc, 1, 0, {{0, "A"}}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalScreenTest, WithoutWrapALongLineKeepsOverwritingTheLastCell) {
    std::string line;
    for (int i = 0; i < 100; ++i) line += static_cast<char>('A' + i % 26);
    feed(line);
    EXPECT_EQ(screen_->x(), 78);
    EXPECT_EQ(screen_->y(), 0);
    // Characters 79 to 100 all land in column 78, so only the last of them, index 99, is left
    // there.
    EXPECT_EQ(charAt(0, 78), line[99]);
    EXPECT_EQ(screen_->rowText(0).substr(0, 78), line.substr(0, 78));
    EXPECT_EQ(screen_->rowText(1), padded(""));
}

TEST_F(TerminalScreenTest, WithWrapALongLineContinuesOnTheNextRow) {
    screen_->toggleWrap();
    ASSERT_TRUE(screen_->wrap());
    std::string line;
    for (int i = 0; i < 100; ++i) line += static_cast<char>('A' + i % 26);
    feed(line);
    EXPECT_EQ(screen_->rowText(0), line.substr(0, 79));
    EXPECT_EQ(screen_->rowText(1), padded(line.substr(79)));
    // 100 characters less the 79 of the first row leave 21 on the second.
    EXPECT_EQ(screen_->x(), 21);
    EXPECT_EQ(screen_->y(), 1);
}

TEST_F(TerminalScreenTest, TheLineEndLeavingTheBottomRowScrollsTheTopRowIntoTheLog) {
    openLog();
    char text[8];
    for (int i = 0; i <= kLastRow; ++i) {
        std::snprintf(text, sizeof text, "L%02d\r\n", i);
        // Twenty line ends have brought the cursor to the bottom row without scrolling; only the
        // next one pushes a row out.
        if (i == kLastRow) {
            EXPECT_EQ(screen_->y(), kLastRow);
            EXPECT_EQ(fileText(logPath_), "") << "nothing scrolled yet";
        }
        feed(text);
    }
    // The log is still open here, so each row must reach the file as it scrolls off, not when the
    // log is closed.
    EXPECT_EQ(fileText(logPath_), padded("L00") + "\r\n");
    EXPECT_EQ(screen_->rowText(0), padded("L01"));
    EXPECT_EQ(screen_->rowText(kLastRow - 1), padded("L20"));
    EXPECT_EQ(screen_->rowText(kLastRow), padded(""));
    EXPECT_EQ(screen_->y(), kLastRow);
    EXPECT_EQ(screen_->x(), 0);

    feed("next\r\n");  // and again: the row that is now on top
    EXPECT_EQ(fileText(logPath_), padded("L00") + "\r\n" + padded("L01") + "\r\n");
    EXPECT_EQ(screen_->rowText(kLastRow - 1), padded("next"));
}

TEST_F(TerminalScreenTest, ClearingWritesEveryRowToTheLogTopToBottom) {
    openLog();
    feed("top\r\n\r\nthird");
    screen_->clear();
    std::string expected = padded("top") + "\r\n" + padded("") + "\r\n" + padded("third") + "\r\n";
    // Blank rows are logged too: rows 3 to 20 add 18 empty lines, whatever the cursor's position.
    for (int i = 3; i <= kLastRow; ++i) expected += padded("") + "\r\n";
    EXPECT_EQ(fileText(logPath_), expected);
    EXPECT_EQ(screen_->rowText(0), padded(""));
    EXPECT_EQ(screen_->x(), 0);
    EXPECT_EQ(screen_->y(), 0);
}

TEST_F(TerminalScreenTest, APositionSequenceWhoseBytesNeverComeIsDropped) {
    restartOnManualClock();
    feed("AB");
    // Starting just past a tick makes the wait last its full number of ticks; otherwise the first
    // one would be cut short by up to 55 ms and miss the 2 ms tolerance.
    toTheNextTick();
    const uint64_t start = clock().nowNs();
    feed(kEsc + "=");  // nothing follows: the wait runs out (two seconds of machine time)
    EXPECT_NEAR(static_cast<double>(clock().nowNs() - start),
                TerminalScreen::kPositionWaitTicks * kTickNs, 2e6);
    EXPECT_FALSE(screen_->escape());
    EXPECT_EQ(screen_->x(), 2);
    EXPECT_EQ(screen_->y(), 0);
    // The row byte alone must not move the cursor: both coordinates are applied together or not at
    // all.
    feed(kEsc + "=\x22");  // the column byte never comes
    EXPECT_EQ(screen_->x(), 2);
    EXPECT_EQ(screen_->y(), 0);
    feed("C");
    EXPECT_EQ(screen_->rowText(0), padded("ABC"));
    EXPECT_EQ(colorAt(0, 2), kNormal);
}

// Screens whose rows end past a kilobyte boundary of the block the row count without the
// last row would give: their last row keeps what is written to it.
TEST_F(TerminalMachineTest, EveryRowOfAnyScreenSizeKeepsItsCells) {
    // With two bytes a cell, 102 x 11 takes 2244 bytes but 102 x 10 only 2040, which would round
    // up to 2 KB and cut the last row off at 2048. Likewise 255 x 25 takes 12750 bytes, past the
    // 12288 that 24 rows would get. The third size is the terminal window's own.
    for (const auto& [width, lastRow] :
         {std::pair{102, 10}, std::pair{255, 24}, std::pair{79, 20}}) {
        TerminalScreen screen(width, lastRow);
        ASSERT_TRUE(screen.allocated());
        RingBuffer ring(16);
        for (int i = 0; i < lastRow; ++i) screen.receive('\n', ring);
        for (char c : std::string("last")) screen.receive(static_cast<uint8_t>(c), ring);
        EXPECT_EQ(screen.rowText(lastRow).substr(0, 4), "last") << width << "x" << lastRow + 1;
        // The row's last cell is the furthest one in the block; it must still hold the blank it
        // was given at the start.
        EXPECT_EQ(screen.cell(lastRow, width - 1), ' ' | kNormal << 8) << width;
    }
}

TEST_F(TerminalScreenTest, WithoutItsBlockTheScreenIgnoresBytes) {
    screen_->releaseBlock();
    feed("AB\r\n");
    // Without the block the cursor stays put as well, and cell() gives 0 instead of reading
    // memory.
    EXPECT_EQ(screen_->x(), 0);
    EXPECT_EQ(screen_->y(), 0);
    EXPECT_EQ(screen_->cell(0, 0), 0);
}

}  // namespace
