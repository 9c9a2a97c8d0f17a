// One frame as the displays receive it: the pixel values, the colours they stand for, the
// horizontal texts that are still on the screen as they were drawn (a text screen prints those as
// characters instead of their strokes), and the colours that must not be lost in a small view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/palette.h"

namespace gfx {

struct TextRun {
    int x = 0, y = 0, width = 0, height = 0;  // the box the text's strokes were drawn in
    uint8_t colour = 15;
    std::string text;  // CP866
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row-major pixel values 0..15
    Colours colours = kVgaColours;
    std::vector<TextRun> texts;
    // Colours that stand for findings, the most important first: a display that shows the
    // picture smaller than it is gives them the pixels and cells they appear in.
    std::vector<uint8_t> marks;
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

}  // namespace gfx
