/*
 * Checks the arithmetic behind scrolling, line width, display shift and go-to, without a screen. A
 * view is a plain DumpViewSettings value that the functions read or change in place, so the order
 * of calls within a test matters. Line n starts at displayShift + n * bytesPerLine, and most
 * expected numbers follow from this rule and the buffer length.
 */
#include "editors/dump_view_state.h"

#include <gtest/gtest.h>

namespace {

// The other settings keep their defaults, which the tests rely on: 16 bytes per line and no shift.
DumpViewSettings viewOf(uint32_t length) {
    DumpViewSettings view;
    view.length = length;
    return view;
}

// Every byte of the largest buffer is on a line, at every width: no 16-bit cap.
TEST(DumpViewState, LineCountFollowsTheWidthAndCoversTheLargestBuffer) {
    // The counts equal length / width + 1, rounded down before adding: 1024 / 24 is 42, so 43
    // lines. An exact multiple therefore has one line more than its data fills, as 16 bytes at
    // width 16 give 2.
    struct Case {
        uint32_t length;
        int bytesPerLine;
        int lines;
    } cases[] = {
        {1024, 16, 65},      {16, 16, 2},         {10, 16, 1},         {1024, 24, 43},
        {524288, 16, 32769}, {524288, 101, 5191}, {524288, 2, 262145},
    };
    for (const Case& c : cases) {
        DumpViewSettings view = viewOf(c.length);
        view.bytesPerLine = c.bytesPerLine;
        EXPECT_EQ(dumpLineCount(view), c.lines) << c.length << " / " << c.bytesPerLine;
        // The last byte is on a line the scroll bar reaches, and go-to lands on that line.
        const int last = dumpLineHolding(view, c.length - 1);
        EXPECT_LT(last, dumpLineCount(view)) << c.length << " / " << c.bytesPerLine;
        // Together the two checks place the last byte inside the line: its start is not after the
        // byte, and its end is.
        EXPECT_LE(dumpLineOffset(view, last), c.length - 1);
        EXPECT_GT(dumpLineOffset(view, last) + static_cast<uint32_t>(c.bytesPerLine), c.length - 1);
    }
}

TEST(DumpViewState, WidthStaysWithinTwoAndOneHundredAndOne) {
    DumpViewSettings view = viewOf(4096);
    int steps = 0;
    while (widenDumpLine(view)) ++steps;
    // From 16 up to 101 is 85 steps, and from there down to 2 is 99. The loops end only because
    // each function returns false at its limit.
    EXPECT_EQ(steps, 85);
    EXPECT_EQ(view.bytesPerLine, 101);
    steps = 0;
    while (narrowDumpLine(view)) ++steps;
    EXPECT_EQ(steps, 99);
    EXPECT_EQ(view.bytesPerLine, 2);
}

TEST(DumpViewState, EightWiderLinesStartEvery24Bytes) {
    DumpViewSettings view = viewOf(1024);
    for (int i = 0; i < 8; ++i) widenDumpLine(view);
    EXPECT_EQ(dumpLineOffset(view, 1), 0x18u);
}

TEST(DumpViewState, ShiftMovesEveryLineStart) {
    DumpViewSettings view = viewOf(1024);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(shiftDumpForward(view));
    EXPECT_EQ(dumpLineOffset(view, 0), 3u);
    // 3 + 2 * 16 = 35.
    EXPECT_EQ(dumpLineOffset(view, 2), 35u);
    EXPECT_TRUE(shiftDumpBack(view));
    EXPECT_EQ(view.displayShift, 2);
}

TEST(DumpViewState, ShiftGuardNeverWrapsForTinyBuffers) {
    // The number of "*" presses that take effect, from a shift of 0.
    struct Case {
        uint32_t length;
        int presses;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 2}, {8, 5}, {524288, 0x7FF9}};
    // Small buffers allow length - 3 presses, but in unsigned arithmetic that would wrap for
    // lengths 0 to 2, which must allow none. The 512 KB buffer stops at 0x7FF9, well before length
    // - 3.
    for (const Case& c : cases) {
        DumpViewSettings view = viewOf(c.length);
        int presses = 0;
        while (shiftDumpForward(view)) ++presses;
        EXPECT_EQ(presses, c.presses) << "length " << c.length;
        EXPECT_LE(view.displayShift, c.length) << "length " << c.length;
    }
}

TEST(DumpViewState, ShiftBackStopsAtZero) {
    DumpViewSettings view = viewOf(100);
    EXPECT_FALSE(shiftDumpBack(view));
    EXPECT_EQ(view.displayShift, 0);
}

TEST(DumpViewState, BytesAfterShiftNeverGoBelowZero) {
    DumpViewSettings view = viewOf(10);
    view.displayShift = 3;
    EXPECT_EQ(dumpBytesAfterShift(view), 7u);
    // 10 - 12 would wrap to a huge unsigned count, so the result is held at 0.
    view.displayShift = 12;  // left over from a longer view: still no wrap
    EXPECT_EQ(dumpBytesAfterShift(view), 0u);
}

TEST(DumpViewState, GotoTargetReadsHexAndBlocks) {
    // Text is read as hex, and in block mode it is multiplied by 0x200. A target equal to the
    // length, 0x400, is already out of range. Text without digits counts as 0. Block 800001h would
    // be byte 100000200h, which wraps to the valid-looking 200h in 32 bits, so it must be refused.
    struct Case {
        const char* text;
        bool blocks;
        bool inRange;
        uint32_t target;
    } cases[] = {
        {"1", true, true, 0x200},     {"1", false, true, 0x1},    {"3ff", false, true, 0x3FF},
        {"400", false, false, 0},     {"2", true, false, 0},      {"0x1F", false, true, 0x1F},
        {"  a", false, true, 0xA},    {"", false, true, 0},       {"zz", false, true, 0},
        {"ffffffff", true, false, 0}, {"800001", true, false, 0}, {"-1", false, false, 0},
    };
    for (const Case& c : cases) {
        DumpViewSettings view = viewOf(1024);
        view.blockRelative = c.blocks;
        const auto target = dumpGotoTarget(view, c.text);
        // ASSERT stops the test before an empty optional could be dereferenced below.
        ASSERT_EQ(target.has_value(), c.inRange) << '"' << c.text << '"';
        if (c.inRange) {
            EXPECT_EQ(*target, c.target) << '"' << c.text << '"';
        }
    }
}

TEST(DumpViewState, GotoScrollsToTheLineHoldingTheTarget) {
    DumpViewSettings view = viewOf(0x1000);
    DumpScroll scroll = dumpGoto(view, 0x200, false);
    EXPECT_EQ(scroll.line, 0x20);
    EXPECT_EQ(scroll.column, 0);

    view.displayShift = 3;  // lines start at 3, 19, ...: 200h lies in the line from 1F3h
    scroll = dumpGoto(view, 0x200, false);
    EXPECT_EQ(dumpLineOffset(view, scroll.line), 0x1F3u);
    EXPECT_EQ(dumpGoto(view, 1, false).line, 0);  // before the first line start
}

TEST(DumpViewState, MakeStartPutsTheTargetAtTheTopLine) {
    DumpViewSettings view = viewOf(0x30000);
    view.bytesPerLine = 24;
    const DumpScroll scroll = dumpGoto(view, 0x1234, true);
    EXPECT_EQ(view.displayShift, 0x1234);
    EXPECT_EQ(scroll.line, 0);
    EXPECT_EQ(dumpLineOffset(view, scroll.line), 0x1234u);
}

TEST(DumpViewState, MakeStartBeyond16BitsKeepsTheLowBitsAndFindsTheLine) {
    DumpViewSettings view = viewOf(0x30000);
    const DumpScroll scroll = dumpGoto(view, 0x21234, true);
    EXPECT_EQ(view.displayShift, 0x1234);
    EXPECT_EQ(dumpLineOffset(view, scroll.line), 0x21234u);
}

}  // namespace
