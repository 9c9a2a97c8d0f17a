// The progress bar's percentage, inverted part and stream image, drawn on the headless screen.
#include <gtest/gtest.h>

#include <sstream>

#include "services/progress_bar.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/streams.h"
#include "ui_fixture.h"

namespace {

// The shade character in CP866, the encoding of the screen cells. screenText converts it to UTF-8,
// so shades() builds its expected rows from the UTF-8 form.
constexpr char kShade = '\xB2';

struct ProgressBarTest : UiFixture {
    TDialog* dialog = nullptr;
    TProgressBar* bar = nullptr;
    TPoint origin;  // the bar's first cell on the screen
    uint8_t normal = 0;

    // Call this before the other helpers, which rely on the origin and colour it records.
    void makeBar(int width, uint32_t total) {
        dialog = new TDialog(TRect(2, 2, 4 + width + 4, 8), "");
        bar = new TProgressBar(TRect(2, 2, 2 + width, 3), total, kShade);
        dialog->insert(bar);
        TProgram::deskTop->insert(dialog);
        // The bar must already be inserted, since makeGlobal adds up the positions of its owners.
        origin = bar->makeGlobal(TPoint{0, 0});
        normal = attr(0);  // drawn at 0 %: nothing inverted yet
    }
    std::string row(int width) { return screenText(origin.x, origin.y, width); }
    uint8_t attr(int i) { return attrAt(origin.x + i, origin.y); }
    // How many cells from the left are drawn in the swapped colours.
    int invertedCells(int width) {
        // Swapping the two halves of the attribute exchanges text and background colour, so 1Fh
        // becomes F1h.
        const uint8_t inverse = uint8_t((normal << 4) | (normal >> 4));
        int n = 0;
        while (n < width && attr(n) == inverse) ++n;
        // Counting stops at the first cell in other colours, so a gap in the inverted part makes
        // the result too small.
        return n;
    }
};

// Each shade takes three bytes in UTF-8, which is why tests that cut a row with substr multiply
// the column by 3.
std::string shades(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "▓";
    return s;
}

TEST_F(ProgressBarTest, HalfwayShowsFiftyInTheMiddleAndInvertsTheLeftHalf) {
    makeBar(52, 52);
    bar->update(26);
    EXPECT_EQ(bar->getPercent(), 50);
    EXPECT_EQ(row(52), shades(23) + " 50 %" + shades(52 - 28));  // the number at 52 / 2 - 3
    EXPECT_EQ(invertedCells(52), 26);
    bar->update(52);
    EXPECT_EQ(row(52), shades(23) + "100 %" + shades(52 - 28));
    EXPECT_EQ(bar->getCurWidth(), 52);
    EXPECT_EQ(invertedCells(52), 52);
}

TEST_F(ProgressBarTest, PercentagesAreRightAlignedInThreeCells) {
    struct Case {
        uint32_t progress;
        const char* text;
        int inverted;
    };
    // 31 cells, total 31: the number starts at column 12.
    const Case cases[] = {{0, "  0 %", 0}, {2, "  6 %", 1},   {3, "  9 %", 2},
                          {4, " 12 %", 3}, {30, " 96 %", 29}, {31, "100 %", 31}};
    // The inverted width follows the truncated percentage, not the progress itself: 30 of 31 is 96
    // %, and 31 * 96 / 100 gives 29 cells, not 30.
    makeBar(31, 31);
    for (const Case& c : cases) {
        bar->update(c.progress);
        EXPECT_EQ(row(31).substr(12 * 3, std::string(c.text).size()), c.text) << c.progress;
        EXPECT_EQ(bar->getCurWidth(), c.inverted) << c.progress;
    }
}

TEST_F(ProgressBarTest, TheSamePercentageKeepsTheInvertedWidth) {
    makeBar(31, 1000);
    bar->update(500);  // 50 %: 15 cells
    EXPECT_EQ(bar->getCurWidth(), 15);
    // 509 of 1000 is 50.9 %, cut to 50. The new progress is stored even though the width stays.
    bar->update(509);  // still 50 %
    EXPECT_EQ(bar->getProgress(), 509u);
    EXPECT_EQ(bar->getCurWidth(), 15);
    EXPECT_EQ(invertedCells(31), 15);
}

TEST_F(ProgressBarTest, OutOfRangeValuesStayOnTheRow) {
    makeBar(20, 0);
    // A zero total must give 0 % instead of a division by zero.
    bar->update(5);  // total 0
    EXPECT_EQ(bar->getPercent(), 0);
    bar->setTotal(10);
    // 40 of 10 would be 400 %; the percentage is held at 100, so the inverted part ends at the
    // bar's 20 cells.
    bar->update(40);  // beyond the total
    EXPECT_EQ(bar->getPercent(), 100);
    EXPECT_EQ(bar->getCurWidth(), 20);
}

TEST_F(ProgressBarTest, SetTotalStartsAgainAndRedrawsOnlyAfterANonZeroTotal) {
    makeBar(31, 0);
    bar->setTotal(31);  // the old total was 0: no redraw
    EXPECT_EQ(bar->getTotal(), 31u);
    bar->update(31);
    ASSERT_EQ(invertedCells(31), 31);
    // No update follows, so the empty row checked below can come only from the redraw in setTotal.
    bar->setTotal(62);  // redrawn empty at 0 %
    EXPECT_EQ(bar->getProgress(), 0u);
    EXPECT_EQ(bar->getPercent(), 0);
    EXPECT_EQ(invertedCells(31), 0);
    EXPECT_EQ(row(31).substr(12 * 3, 5), "  0 %");
}

// A share of the caller's own work: the percentage is the share, not a count of cells, and
// only all of the work is 100 %.
TEST_F(ProgressBarTest, AShareOfTheWorkShowsItsOwnPercentageAndEndsAtAHundred) {
    struct Case {
        uint64_t done, total;
        const char* text;
        int inverted;
    };
    // 31 cells, total 31, as in the write test's window.
    const Case cases[] = {
        {0, 10000000, "  0 %", 0},
        {1, 3, " 33 %", 10},
        {9997184, 10000000, " 99 %", 30},  // a bar of cells would stop at 96 %
        {(1ull << 48) - 1, 1ull << 48, " 99 %", 30},
        {10000000, 10000000, "100 %", 31},
        {12, 10, "100 %", 31},
        {0, 0, "100 %", 31},  // nothing to do is all done
    };
    makeBar(31, 31);
    for (const Case& c : cases) {
        bar->showShare(c.done, c.total);
        EXPECT_EQ(row(31).substr(12 * 3, 5), c.text) << c.done << " of " << c.total;
        EXPECT_EQ(invertedCells(31), c.inverted) << c.done << " of " << c.total;
        EXPECT_LE(bar->getProgress(), 31u);
    }
}

TEST_F(ProgressBarTest, StreamsAndReadsBackItsFields) {
    makeBar(31, 31);
    bar->update(10);
    std::stringbuf buffer;
    opstream out(&buffer);
    // The cast picks the stream operator for object pointers, which writes what readObject needs
    // to build the object again.
    out << static_cast<TStreamable*>(bar);
    // A string buffer keeps separate read and write positions, so reading starts at the first byte
    // written.
    ipstream in(&buffer);
    TStreamable* object = in.readObject();
    auto* copy = dynamic_cast<TProgressBar*>(object);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTotal(), 31u);
    EXPECT_EQ(copy->getProgress(), 10u);
    EXPECT_EQ(copy->getPercent(), bar->getPercent());
    EXPECT_EQ(copy->getCurWidth(), bar->getCurWidth());
    EXPECT_EQ(copy->size.x, 31);
    // The copy goes on from where the original stood.
    copy->update(31);
    EXPECT_EQ(copy->getCurWidth(), 31);
    // The copy was never inserted into a group, so the test has to destroy it.
    TObject::destroy(copy);
}

}  // namespace
