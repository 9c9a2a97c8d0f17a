// One frame as the displays receive it: the pixel values, the colours they stand for, and the
// horizontal texts that are still on the screen exactly as they were drawn (a text screen prints
// those as characters instead of their strokes).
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
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

}  // namespace gfx
