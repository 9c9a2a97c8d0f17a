/*
 * Checks how text is measured, placed and drawn, which codes the stroke font covers, and when a
 * drawn text is still kept as a text run. The screen tests set a style and colour, draw, then scan
 * the pixels back with inkBox, so a test that scans twice must change colour in between.
 * textSurvives instead reads the recorded runs in the shared graph state, where recording must be
 * on before the text is drawn. The StrokeFont tests query the glyphs without opening a screen.
 */
#include <mutex>
#include <string>
#include <vector>

#include "gfx/graph_state.h"
#include "gfx/stroke_font.h"
#include "graph_fixture.h"

namespace {

using Text = GraphScreen;

// The box the text's pixels lie in.
struct Box {
    // Starts inverted, so the first pixel found sets all four edges; with none found, left stays
    // 640 and right -1, and a check for an exact edge fails.
    int left = 640, top = 480, right = -1, bottom = -1;
};

Box inkBox(int colour) {
    Box b;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (static_cast<int>(getpixel(x, y)) == colour) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

TEST_F(Text, SmallFontExtentsScaleWithTheSizeLikeTheStrokedFonts) {
    const char* sample = "LBA 123";
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    const int w4 = textwidth(sample);
    EXPECT_EQ(textheight(sample), 9);
    EXPECT_GT(w4, 7 * 4);
    EXPECT_LT(w4, 7 * 8);
    struct Case {
        int size, width, height;
    };
    // Extents are expected to follow size/4. Size 2 halves the height of 9 to 4.5, expected as 5,
    // and the width rounds up likewise; going back to 4 last shows that earlier sizes leave
    // nothing behind.
    const Case cases[] = {{8, 2 * w4, 18}, {2, (w4 + 1) / 2, 5}, {4, w4, 9}};
    for (const Case& c : cases) {
        settextstyle(SMALL_FONT, HORIZ_DIR, c.size);
        EXPECT_NEAR(textwidth(sample), c.width, 1) << c.size;
        EXPECT_EQ(textheight(sample), c.height) << c.size;
        settextstyle(SMALL_FONT, VERT_DIR, c.size);  // the same extents, turned
        EXPECT_NEAR(textwidth(sample), c.width, 1) << c.size;
    }
    // The default font is an 8 by 8 bitmap scaled by whole factors: at size 2 a character takes 16
    // pixels, so seven take 112.
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    EXPECT_EQ(textwidth(sample), 7 * 16);
    EXPECT_EQ(textheight(sample), 16);
}

TEST_F(Text, HorizontalTextLiesRightOfAndBelowItsPoint) {
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    setcolor(LIGHTCYAN);
    outtextxy(100, 200, "HE");
    const Box b = inkBox(LIGHTCYAN);
    EXPECT_EQ(b.left, 100);
    EXPECT_EQ(b.top, 200);
    EXPECT_EQ(b.bottom, 207);  // capitals reach the baseline, 7 rows down
    EXPECT_LT(b.right, 100 + textwidth("HE"));
}

// Turning swaps the axes: the glyph rows 0 to 7 become columns 300 to 307, and the text starts at
// row 300 and runs towards smaller y.
TEST_F(Text, VerticalTextReadsUpwardsRightOfItsPoint) {
    settextstyle(SMALL_FONT, VERT_DIR, 4);
    setcolor(YELLOW);
    outtextxy(300, 300, "HE");
    const Box b = inkBox(YELLOW);
    EXPECT_EQ(b.left, 300);
    EXPECT_EQ(b.right, 307);
    EXPECT_EQ(b.bottom, 300);
    EXPECT_GT(b.top, 300 - textwidth("HE"));
    EXPECT_LT(b.top, 300 - 8);
}

TEST_F(Text, JustificationCentresAndRightAligns) {
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    const int w = textwidth("MORV");
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    setcolor(RED);
    outtextxy(400, 100, "MORV");
    Box b = inkBox(RED);
    EXPECT_GE(b.left, 400 - w);
    EXPECT_LT(b.right, 400);
    EXPECT_LE(b.bottom, 100);
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    // A new colour keeps the red text, still on the screen, out of the second scan.
    setcolor(GREEN);
    outtextxy(200, 300, "MORV");
    b = inkBox(GREEN);
    // The ink is smaller than the extents that textwidth and textheight give, so its middle may
    // lie a little off the point.
    EXPECT_NEAR((b.left + b.right) / 2.0, 200, 2);
    EXPECT_NEAR((b.top + b.bottom) / 2.0, 300, 3);
}

TEST_F(Text, OuttextMovesThePenPastLeftJustifiedText) {
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    moveto(10, 10);
    outtext("AB");
    EXPECT_EQ(getx(), 10 + textwidth("AB"));
    settextstyle(SMALL_FONT, VERT_DIR, 4);
    moveto(10, 100);
    outtext("AB");
    EXPECT_EQ(gety(), 100 - textwidth("AB"));
}

TEST_F(Text, UnavailableFontsLeaveTheStyleAsItWas) {
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 4);
    EXPECT_EQ(graphresult(), grFontNotFound);
    textsettingstype t{};
    gettextsettings(&t);
    EXPECT_EQ(t.font, SMALL_FONT);
    EXPECT_EQ(t.charsize, 4);
}

// A line or a filled box drawn after the text.
struct Drawn {
    bool box;
    int colour, x0, y0, x1, y1;
};

// Whether a display that prints texts still gets "S/N: 0042" as a text after `drawn`.
bool textSurvives(const std::vector<Drawn>& drawn) {
    cleardevice();
    {
        // The braces release the lock before the drawing calls below. Clearing the list drops the
        // run of an earlier call, which would otherwise pass for this one's.
        std::lock_guard<std::mutex> lock(gfx::graphState().mutex);
        gfx::graphState().recordTexts = true;
        gfx::graphState().texts.clear();
    }
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    setcolor(LIGHTCYAN);
    outtextxy(100, 100, "S/N: 0042");
    for (const Drawn& d : drawn) {
        if (d.box) {
            setfillstyle(SOLID_FILL, d.colour);
            bar(d.x0, d.y0, d.x1, d.y1);
        } else {
            setcolor(d.colour);
            line(d.x0, d.y0, d.x1, d.y1);
        }
    }
    for (const gfx::TextRun& run : gfx::snapshotPicture().texts)
        if (run.text == "S/N: 0042") return true;
    return false;
}

TEST_F(Text, ATextOutlivesALineDrawnAcrossItButNotABoxFilledOverIt) {
    // The style must be set before textwidth, which measures with the current one; textSurvives
    // sets the same style again. Multiplying before dividing keeps precision: a width of 50 gives
    // 100 / 3 = 33, so the box ends at 133.
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    const int twoThirds = 100 + textwidth("S/N: 0042") * 2 / 3;
    const struct Case {
        const char* what;
        std::vector<Drawn> drawn;
        bool kept;
    } cases[] = {
        {"nothing drawn", {}, true},
        {"a steep line across, as a spike of a curve",
         {{false, LIGHTGREEN, 110, 90, 114, 115}},
         true},
        {"a spike up and down again",
         {{false, LIGHTGREEN, 104, 200, 106, 0}, {false, LIGHTRED, 106, 0, 109, 200}},
         true},
        {"a shallow line through its middle", {{false, LIGHTRED, 95, 104, 160, 105}}, true},
        {"a black box over it", {{true, BLACK, 95, 95, 200, 115}}, false},
        {"a box of its own colour", {{true, LIGHTCYAN, 95, 95, 200, 115}}, false},
        {"a box of another colour", {{true, BLUE, 95, 95, 200, 115}}, false},
        {"a black box over two thirds of it", {{true, BLACK, 95, 95, twoThirds, 115}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(textSurvives(c.drawn), c.kept) << c.what;
}

TEST(StrokeFont, HasEveryLetterDigitAndTheGraphsSymbols) {
    std::string needed = "0123456789 .,:;!?-+=/%()[]<>_'\"#*$&|";
    for (char c = 'A'; c <= 'Z'; ++c) needed += c, needed += static_cast<char>(c + 32);
    for (int c = 0x80; c <= 0xAF; ++c) needed += static_cast<char>(c);  // А..п
    for (int c = 0xE0; c <= 0xF1; ++c) needed += static_cast<char>(c);  // р..я Ё ё
    for (char c : needed) {
        // Where char is signed, codes from 80h up are negative; the cast brings them back to 128
        // and above.
        const uint8_t code = static_cast<uint8_t>(c);
        EXPECT_TRUE(gfx::glyphDefined(code)) << std::hex << int(code);
        EXPECT_GT(gfx::glyphAdvance(code), 1) << std::hex << int(code);
        EXPECT_NE(gfx::glyphUnicode(code), 0u) << std::hex << int(code);
    }
    EXPECT_EQ(gfx::glyphUnicode(0x80), U'А');
    EXPECT_EQ(gfx::glyphUnicode(0xAF), U'п');
    EXPECT_EQ(gfx::glyphUnicode(0xE0), U'р');
    EXPECT_EQ(gfx::glyphUnicode(0xF1), U'ё');
    EXPECT_FALSE(gfx::glyphDefined(0xDB));  // a block graphic: drawn as a box
}

TEST(StrokeFont, StrokesStayInsideTheGlyphBox) {
    for (int code = 0; code < 256; ++code) {
        const int advance = gfx::glyphAdvance(static_cast<uint8_t>(code));
        gfx::forEachStroke(static_cast<uint8_t>(code), [&](int x0, int y0, int x1, int y1) {
            // Checking both ends is enough for a straight stroke. x stays strictly below the
            // advance, where the next glyph begins, while y may equal kFontHeight.
            for (int x : {x0, x1}) EXPECT_LT(x, advance) << code;
            for (int y : {y0, y1}) EXPECT_LE(y, gfx::kFontHeight) << code;
        });
    }
}

}  // namespace
