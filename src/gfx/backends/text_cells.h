// A picture as coloured character cells: each cell shows a block of w x h pixels (2x3 with
// sextants, 2x2 with quadrants, 1x2 with half blocks, 1x1 with blanks) in two colours, and the
// recorded texts as characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/picture.h"

namespace gfx {

enum class CellShape { sextant, quadrant, halfBlock, blank };
enum class ColourDepth { direct, palette256, ansi16 };

int cellWidth(CellShape shape);
int cellHeight(CellShape shape);

struct Cell {
    char32_t glyph = U' ';
    uint8_t fg = 0, bg = 0;  // pixel values
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The character for a block of pixel values (row-major, cellWidth x cellHeight of the shape):
// the marks in the block first (the most important first), then the most frequent values (the
// lower one on a tie) give its two colours, the more frequent of them the background; every
// other pixel goes to the nearer of the two in colour.
Cell chooseCell(CellShape shape, const uint8_t* block, const Colours& colours,
                const std::vector<uint8_t>& marks = {});

// The picture in columns x rows cells. Each cell pixel stands for the area of the picture it
// covers (areaColour: a mark drawn there, else its most frequent colour other than 0, so that
// lines one pixel wide do not vanish); the texts are characters on their background, over
// whatever was drawn across them.
std::vector<Cell> cellsOf(const Picture& picture, CellShape shape, int columns, int rows);

// The escape sequences that show `cells` (columns x rows), only the rows that differ from
// `shown` (all when it is empty); `shown` becomes `cells`.
std::string encodeCells(const std::vector<Cell>& cells, int columns, int rows,
                        const Colours& colours, ColourDepth depth, std::vector<Cell>& shown);

// SGR parameters selecting a colour as foreground or background.
std::string sgrColour(const Rgb& colour, bool foreground, ColourDepth depth);

void appendUtf8(std::string& out, char32_t c);

}  // namespace gfx
