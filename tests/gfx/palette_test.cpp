/*
 * Checks the sixteen default colours and how palette calls alter them. Pixels keep their index
 * while the colour table of a snapshot changes, so a new background recolours what is already
 * drawn.
 */
#include "gfx/palette.h"
#include "gfx/graph_state.h"
#include "graph_fixture.h"

namespace {

TEST(Palette, TheVgaSixteenColours) {
    const gfx::Rgb expected[16] = {
        {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
        {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
        {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
    };
    for (int i = 0; i < 16; ++i) EXPECT_EQ(gfx::kVgaColours[i], expected[i]) << i;
}

using PaletteOnScreen = GraphScreen;

TEST_F(PaletteOnScreen, BackgroundColourChangesHowZeroLooksNotThePixels) {
    setbkcolor(BLUE);
    EXPECT_EQ(getbkcolor(), BLUE);
    const gfx::Picture p = gfx::snapshotPicture();
    EXPECT_EQ(p.colours[0], (gfx::Rgb{0, 0, 170}));
    EXPECT_EQ(p.at(0, 0), 0);
    // The second argument is a colour number, not an RGB value: index 15 now looks like 4, which
    // is 170, 0, 0.
    setpalette(15, 4);  // white shows EGA red
    EXPECT_EQ(gfx::snapshotPicture().colours[15], (gfx::Rgb{170, 0, 0}));
}

TEST_F(PaletteOnScreen, InitgraphRestoresTheDefaultPalette) {
    setbkcolor(RED);
    int driver = DETECT, mode = 0;
    // Called without closegraph() first: opening again over an open screen must also reset the
    // table.
    initgraph(&driver, &mode, "");
    EXPECT_EQ(gfx::snapshotPicture().colours, gfx::kVgaColours);
}

}  // namespace
