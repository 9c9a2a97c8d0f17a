/*
 * Draws with the BGI-style calls on a headless 640 by 480 screen and checks the result by reading
 * pixels back. The GraphScreen fixture opens a screen for each drawing test, so counts start from
 * an empty one. Colour, fill style and pen position are shared state that later calls use, so they
 * are set before the drawing. The GraphState tests at the end go without the fixture and open the
 * screen themselves, to look at the error codes.
 */
#include <unistd.h>

#include <vector>

#include "graph_fixture.h"

namespace {

using Primitives = GraphScreen;

struct LineCase {
    const char* name;
    int x0, y0, x1, y1;
    int pixels;  // a line covers max(|dx|, |dy|) + 1 pixels
};

TEST_F(Primitives, LinesIncludeBothEndsAndStepOnePixelPerMajorStep) {
    const LineCase cases[] = {
        {"horizontal", 10, 10, 30, 10, 21}, {"vertical", 5, 40, 5, 20, 21},
        {"diagonal", 0, 0, 9, 9, 10},       {"shallow", 100, 100, 140, 110, 41},
        {"steep", 200, 100, 195, 130, 31},  {"single point", 50, 50, 50, 50, 1},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one screen; without clearing, the count would include the lines before.
        cleardevice();
        setcolor(LIGHTGREEN);
        line(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(getpixel(c.x0, c.y0), LIGHTGREEN);
        EXPECT_EQ(getpixel(c.x1, c.y1), LIGHTGREEN);
        EXPECT_EQ(countColour(LIGHTGREEN), c.pixels);
    }
}

TEST_F(Primitives, ShallowLineRisesOneRowPerFourColumns) {
    setcolor(WHITE);
    line(0, 0, 40, 10);
    for (int x = 0; x <= 40; ++x) {
        int hits = 0, row = -1;
        for (int y = 0; y <= 10; ++y)
            if (getpixel(x, y) == WHITE) ++hits, row = y;
        EXPECT_EQ(hits, 1) << x;
        // Half a pixel of tolerance accepts either rounding where the line passes midway between
        // rows, as at x = 2.
        EXPECT_NEAR(row, x / 4.0, 0.5) << x;
    }
}

TEST_F(Primitives, LinetoDrawsFromThePenAndMovesIt) {
    setcolor(YELLOW);
    moveto(10, 10);
    lineto(20, 10);
    linerel(0, 5);
    EXPECT_EQ(getx(), 20);
    EXPECT_EQ(gety(), 15);
    // The first line has 11 pixels; the second adds 5, as the corner at (20, 10) is shared.
    EXPECT_EQ(countColour(YELLOW), 11 + 5);
    // Moves the pen to (25, 15) without drawing, and the next line starts there.
    moverel(5, 0);
    lineto(25, 20);
    EXPECT_EQ(getpixel(25, 15), YELLOW);
    EXPECT_EQ(getpixel(25, 20), YELLOW);
}

TEST_F(Primitives, RectangleIsItsOutlineWhateverTheCornerOrder) {
    setcolor(DARKGRAY);
    rectangle(0, 479, 639, 459);  // bottom above top, as the graph's band is drawn
    // Two rows of 640 and two sides of 19: the box is 21 rows high and its corners are already in
    // the rows.
    EXPECT_EQ(countColour(DARKGRAY, 0, 459, 639, 479), 2 * 640 + 2 * 19);
    EXPECT_EQ(getpixel(1, 474), BLACK);
    EXPECT_EQ(getpixel(639, 459), DARKGRAY);
}

TEST_F(Primitives, FloodFillStopsAtTheBorderColourOnly) {
    setcolor(DARKGRAY);
    rectangle(10, 10, 30, 20);
    setcolor(BLUE);  // a line of another colour inside does not stop the fill
    line(11, 15, 29, 15);
    setfillstyle(SOLID_FILL, DARKGRAY);
    floodfill(12, 12, DARKGRAY);
    // The fill has the border's colour, so the count takes in the outline and the painted-over
    // blue line: the whole 21 by 11 box.
    EXPECT_EQ(countColour(DARKGRAY, 10, 10, 30, 20), 21 * 11);
    EXPECT_EQ(getpixel(9, 12), BLACK);
    EXPECT_EQ(getpixel(31, 18), BLACK);
    EXPECT_EQ(getpixel(20, 21), BLACK);
}

TEST_F(Primitives, FloodFillLeaksThroughAGapAndDoesNothingOnTheBorder) {
    setcolor(RED);
    rectangle(100, 100, 120, 110);
    putpixel(120, 105, BLACK);  // a gap in the right side
    setfillstyle(SOLID_FILL, GREEN);
    floodfill(100, 100, RED);  // seed on the border: nothing
    EXPECT_EQ(countColour(GREEN), 0);
    // Through the single missing pixel the fill reaches the rest of the screen, far corners
    // included.
    floodfill(105, 105, RED);
    EXPECT_EQ(getpixel(300, 300), GREEN);
    EXPECT_EQ(getpixel(0, 0), GREEN);
}

TEST_F(Primitives, PatternedFloodFillTerminates) {
    setcolor(WHITE);
    rectangle(0, 0, 15, 15);
    // A fill that followed its progress by the colours on the screen alone could mistake its own
    // pattern for the border or for unfilled ground. Returning from the call is the main check
    // here.
    setfillstyle(HATCH_FILL, WHITE);  // the fill puts border-coloured pixels inside
    floodfill(5, 5, WHITE);
    EXPECT_GT(countColour(WHITE, 1, 1, 14, 14), 0);
    EXPECT_GT(countColour(BLACK, 1, 1, 14, 14), 0);
}

TEST_F(Primitives, FillpolyFillsConcaveShapesAndOutlinesThem) {
    // A U: the notch between the arms stays empty.
    const int u[] = {10, 10, 20, 10, 20, 40, 40, 40, 40, 10, 50, 10, 50, 50, 10, 50};
    setfillstyle(SOLID_FILL, LIGHTBLUE);
    setcolor(MAGENTA);
    // The count is in points, not in numbers: 8 points are 16 values. The last point is not the
    // first, so the left edge from (10, 50) to (10, 10) is added by the call.
    fillpoly(8, u);
    EXPECT_EQ(getpixel(15, 30), LIGHTBLUE);  // left arm
    EXPECT_EQ(getpixel(45, 30), LIGHTBLUE);  // right arm
    EXPECT_EQ(getpixel(30, 45), LIGHTBLUE);  // base
    EXPECT_EQ(getpixel(30, 25), BLACK);      // the notch
    EXPECT_EQ(getpixel(10, 50), MAGENTA);    // outline, closed back to the start
    EXPECT_EQ(getpixel(10, 30), MAGENTA);
    EXPECT_EQ(getpixel(30, 40), MAGENTA);
}

TEST_F(Primitives, FillpolyWithBlackFillClearsABox) {
    setfillstyle(SOLID_FILL, WHITE);
    bar(0, 0, 100, 100);
    const int box[] = {10, 40, 50, 40, 50, 60, 10, 60, 10, 40};
    setcolor(BLACK);
    setfillstyle(SOLID_FILL, BLACK);
    fillpoly(5, box);
    // The outline is black as well, so the cleared area includes the edges: 41 columns by 21 rows.
    // A repeated first point does no harm.
    EXPECT_EQ(countColour(BLACK, 10, 40, 50, 60), 41 * 21);
    EXPECT_EQ(getpixel(9, 50), WHITE);
    EXPECT_EQ(getpixel(51, 50), WHITE);
}

TEST_F(Primitives, DrawpolyIsAnOpenPolyline) {
    const int pts[] = {0, 0, 10, 0, 10, 10};
    setcolor(CYAN);
    drawpoly(3, pts);
    // Two lines of 11 pixels share the corner at (10, 0).
    EXPECT_EQ(countColour(CYAN), 21);
    EXPECT_EQ(getpixel(5, 5), BLACK);  // not closed, not filled
}

TEST_F(Primitives, EverythingIsClippedAtTheScreenEdge) {
    setcolor(WHITE);
    line(-100, 240, 800, 240);
    EXPECT_EQ(countColour(WHITE, 0, 240, 639, 240), 640);
    setfillstyle(SOLID_FILL, RED);
    bar(600, 450, 700, 600);
    // What remains on the screen is columns 600 to 639 and rows 450 to 479.
    EXPECT_EQ(countColour(RED), 40 * 30);
    // The corners lie off screen, but the slanted side runs along x + y = 50, so the triangle
    // still covers (0, 0) and (10, 10).
    const int tri[] = {-50, -50, 100, -50, -50, 100};
    fillpoly(3, tri);
    EXPECT_EQ(getpixel(10, 10), RED);
    EXPECT_EQ(getpixel(0, 0), RED);
    putpixel(640, 0, YELLOW);
    putpixel(-1, 5, YELLOW);
    EXPECT_EQ(countColour(YELLOW), 0);
    EXPECT_EQ(getpixel(640, 0), 0u);
    EXPECT_EQ(getpixel(-1, -1), 0u);
    floodfill(700, 700, WHITE);  // off screen: nothing
}

TEST_F(Primitives, PutpixelKeepsTheLowFourBits) {
    // 0x1E loses its upper half and leaves 0x0E, colour 14.
    putpixel(3, 4, 0x1E);
    EXPECT_EQ(getpixel(3, 4), 14u);
}

TEST_F(Primitives, BarUsesTheFillPatternWithBackgroundBetween) {
    setfillstyle(LINE_FILL, GREEN);
    bar(0, 0, 7, 7);
    EXPECT_EQ(getpixel(0, 0), GREEN);
    EXPECT_EQ(getpixel(0, 2), BLACK);
    // The empty style paints background whatever colour is given, so this bar also wipes out the
    // green of the one before.
    setfillstyle(EMPTY_FILL, GREEN);
    bar(0, 0, 7, 7);
    EXPECT_EQ(countColour(GREEN), 0);
}

TEST(GraphState, DrawingNeedsInitgraphAndInitChecksDriverAndMode) {
    gfx::setDisplayPreference(gfx::DisplayForm::headless);
    // Brings the library to a closed state and clears any earlier result, so the error read below
    // comes from line() alone.
    closegraph();
    graphresult();
    line(0, 0, 10, 10);
    EXPECT_EQ(graphresult(), grNoInitGraph);
    EXPECT_EQ(graphresult(), grOk);  // reading resets it

    int driver = VGA, mode = VGALO;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grInvalidMode);
    // Both variables are set again before each attempt, because initgraph writes to them: a
    // refused driver comes back negative.
    driver = CGA, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grNotDetected);
    EXPECT_LT(driver, 0);

    // Registering returns the number of the driver or font, and here it happens before the screen
    // is opened.
    EXPECT_EQ(registerbgidriver(EGAVGA_driver), VGA);
    EXPECT_EQ(registerbgifont(small_font), SMALL_FONT);
    driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
    EXPECT_EQ(getcolor(), WHITE);
    EXPECT_EQ(gfx::activeDisplayForm(), gfx::DisplayForm::headless);
    closegraph();
}

TEST(GraphState, ForcedFormsNeedATerminalOrAWindow) {
    // The tests run without a terminal on standard output: the terminal forms cannot open,
    // and initgraph says so instead of drawing into nothing.
    if (isatty(1)) GTEST_SKIP() << "standard output is a terminal";
    for (gfx::DisplayForm form :
         {gfx::DisplayForm::text, gfx::DisplayForm::sixel, gfx::DisplayForm::kitty}) {
        gfx::setDisplayPreference(form);
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        EXPECT_EQ(graphresult(), grNotDetected) << gfx::displayFormName(form);
    }
    // The preference outlives the test, so it is put back to headless for those that follow.
    gfx::setDisplayPreference(gfx::DisplayForm::headless);
}

TEST(GraphState, DisplayFormNamesRoundTrip) {
    for (const char* name : {"window", "sixel", "kitty", "text", "auto", "headless"}) {
        // The parsed form is delivered through the second argument, and the return value tells
        // whether the name was known.
        gfx::DisplayForm f{};
        ASSERT_TRUE(gfx::parseDisplayForm(name, f)) << name;
        EXPECT_STREQ(gfx::displayFormName(f), name);
    }
    gfx::DisplayForm f{};
    EXPECT_FALSE(gfx::parseDisplayForm("vga", f));
}

}  // namespace
