/*
 * Draws a picture as coloured terminal characters. cellsOf wipes the texts' strokes from a copy,
 * scales it so that each cell covers a small block of pixels, lets chooseCell reduce each block to
 * two colours and a glyph, and then puts the texts over the result as real characters. encodeCells
 * turns the cells into escape sequences, leaving out rows equal to those in `shown`. The caller
 * keeps `shown` between frames and must clear it whenever the screen no longer holds those cells.
 */
#include "gfx/backends/text_cells.h"

#include <algorithm>
#include <array>

#include "gfx/backends/picture_scale.h"
#include "gfx/stroke_font.h"

namespace gfx {

// Width times height is the number of pixels in a cell and of bits in its pattern, at most 6
// (sextant). The block buffer in cellsOf has just that size.
int cellWidth(CellShape shape) {
    return shape == CellShape::sextant || shape == CellShape::quadrant ? 2 : 1;
}

int cellHeight(CellShape shape) {
    switch (shape) {
        case CellShape::sextant:
            return 3;
        case CellShape::quadrant:
        case CellShape::halfBlock:
            return 2;
        case CellShape::blank:
            return 1;
    }
    return 1;
}

namespace {

// Squared, as it serves only for comparisons; with components up to 255 it is at most 195075.
int distance(const Rgb& a, const Rgb& b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// Bit n is pixel n of the block, row-major.
char32_t glyphFor(CellShape shape, int bits) {
    // Bits 0 and 1 are the upper left and right quarters, 2 and 3 the lower ones: bits = 3 gives
    // the upper half, U+2580.
    static constexpr char32_t kQuadrants[16] = {
        U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
        U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
    switch (shape) {
        case CellShape::sextant:
            // U+1FB00.. holds the 60 patterns that are not blank, full, or a left or right half.
            if (bits == 0) return U' ';
            if (bits == 63) return U'\u2588';
            if (bits == 21) return U'\u258C';
            if (bits == 42) return U'\u2590';
            // The blank, 21 (left half) and 42 (right half) have no place in the range, so each
            // lowers the offset of the patterns after it: 20 gives offset 19, 22 gives 20, 43
            // gives 40 and 62 gives 59, the last.
            return static_cast<char32_t>(0x1FB00 + bits - 1 - (bits > 21) - (bits > 42));
        case CellShape::quadrant:
            return kQuadrants[bits & 15];
        case CellShape::halfBlock:
            return bits == 0 ? U' ' : bits == 1 ? U'\u2580' : bits == 2 ? U'\u2584' : U'\u2588';
        case CellShape::blank:
            return U' ';
    }
    return U' ';
}

}  // namespace

// `block` must hold as many pixels as the shape has, row by row. Only the low four bits of a value
// count, which keeps the indexes within the 16 colours.
Cell chooseCell(CellShape shape, const uint8_t* block, const Colours& colours,
                const std::vector<uint8_t>& marks) {
    const int n = cellWidth(shape) * cellHeight(shape);
    std::array<int, 16> count{};
    for (int i = 0; i < n; ++i) ++count[block[i] & 15];
    // The marks in the block come first, then the others by frequency; on a tie the lower value
    // goes first, so that colour 0 stays behind the others.
    std::array<int, 16> rank{};
    // Earlier marks rank higher: with three marks the ranks are 3, 2, 1, and 0 for unmarked
    // colours. A mark listed twice keeps its first, higher rank, and one missing from the block
    // gets none.
    for (size_t m = 0; m < marks.size(); ++m)
        if (count[marks[m] & 15] > 0 && rank[marks[m] & 15] == 0)
            rank[marks[m] & 15] = static_cast<int>(marks.size() - m);
    std::array<uint8_t, 16> order{};
    for (uint8_t i = 0; i < 16; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint8_t a, uint8_t b) {
        return rank[a] != rank[b] ? rank[a] > rank[b] : count[a] > count[b];
    });
    // Of the two colours taken, the more frequent is the background (the lower on a tie).
    if (count[order[1]] > count[order[0]] ||
        (count[order[1]] == count[order[0]] && order[1] < order[0]))
        std::swap(order[0], order[1]);
    Cell cell;
    cell.bg = order[0];
    cell.fg = count[order[1]] > 0 ? order[1] : order[0];
    // A block of one colour needs no pattern and keeps the glyph a new Cell has. The blank shape,
    // with its single pixel, always ends here.
    if (cell.fg == cell.bg) return cell;
    int bits = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t v = block[i] & 15;
        // A third colour joins whichever of the two is nearer, the background when both are
        // equally near.
        const bool toFg =
            v == cell.fg || (v != cell.bg && distance(colours[v], colours[cell.fg]) <
                                                 distance(colours[v], colours[cell.bg]));
        if (toFg) bits |= 1 << i;
    }
    cell.glyph = glyphFor(shape, bits);
    return cell;
}

namespace {

// The colour most of a text's box has around its strokes.
uint8_t textBackground(const Picture& picture, const TextRun& t) {
    // The text's own colour is left out, so a box filled with it alone gives 0. On a tie the
    // lowest colour wins, as max_element returns the first maximum.
    std::array<int, 16> count{};
    for (int y = t.y; y < t.y + t.height; ++y)
        for (int x = t.x; x < t.x + t.width; ++x)
            if (picture.at(x, y) != t.colour) ++count[picture.at(x, y)];
    return static_cast<uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

}  // namespace

std::vector<Cell> cellsOf(const Picture& source, CellShape shape, int columns, int rows) {
    // The texts' strokes give way to their background: the characters take their place.
    Picture picture = source;
    // Runs parallel to the texts: entry n belongs to text n, and the last loop relies on it.
    std::vector<uint8_t> textBg;
    for (const TextRun& t : source.texts) {
        // Read from the unchanged source, so that where boxes overlap the result doesn't depend on
        // texts already wiped.
        textBg.push_back(textBackground(source, t));
        for (int y = t.y; y < t.y + t.height; ++y)
            for (int x = t.x; x < t.x + t.width; ++x)
                if (source.at(x, y) == t.colour)
                    picture.pixels[static_cast<size_t>(y) * picture.width + x] = textBg.back();
    }
    const int cw = cellWidth(shape), ch = cellHeight(shape);
    // 80 columns of sextants make a grid 160 pixels wide, and 24 rows make it 72 high.
    const int gw = columns * cw;  // the grid of cell pixels
    const Picture grid = resizedPicture(picture, gw, rows * ch);
    std::vector<Cell> cells(static_cast<size_t>(columns) * rows);
    std::array<uint8_t, 6> block{};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x)
                    block[static_cast<size_t>(y * cw + x)] =
                        grid.pixels[static_cast<size_t>(r * ch + y) * gw + c * cw + x];
            cells[static_cast<size_t>(r) * columns + c] =
                chooseCell(shape, block.data(), picture.colours, picture.marks);
        }
    // The texts as characters on their background.
    for (size_t n = 0; n < picture.texts.size(); ++n) {
        const TextRun& t = picture.texts[n];
        const uint8_t bg = textBg[n];
        // The middle of the box picks the row, so a text that straddles two rows goes where its
        // centre is: y 100, height 8 in a picture 200 high with 25 rows gives 104 * 25 / 200 = 13.
        const int row = (t.y + t.height / 2) * rows / picture.height;
        const int col0 = t.x * columns / picture.width;
        if (row < 0 || row >= rows) continue;
        for (size_t i = 0; i < t.text.size(); ++i) {
            // Each character takes one cell whatever its width in the picture, so a text may end
            // before or after its box; what passes the right edge is cut.
            const int col = col0 + static_cast<int>(i);
            if (col >= columns) break;
            // The cast keeps bytes from 0x80 up from turning negative where char is signed.
            const char32_t u = glyphUnicode(static_cast<uint8_t>(t.text[i]));
            cells[static_cast<size_t>(row) * columns + col] = Cell{u != 0 ? u : U'?', t.colour, bg};
        }
    }
    return cells;
}

// The lead byte tells the length and each further byte carries six bits: U+2588 becomes E2 96 88.
// The sextants, from U+1FB00, need four bytes.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Returns only the parameters, without ESC [ and the final m, so that encodeCells can set both
// colours in one sequence.
std::string sgrColour(const Rgb& colour, bool foreground, ColourDepth depth) {
    switch (depth) {
        case ColourDepth::direct:
            return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(colour.r) + ";" +
                   std::to_string(colour.g) + ";" + std::to_string(colour.b);
        case ColourDepth::palette256: {
            // The 6x6x6 cube of the 256-colour palette, or its grey ramp when that is nearer.
            auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
            // The levels are unevenly spaced, and level() switches about midway between
            // neighbours: 200 gives (200 - 35) / 40 = 4, which is 215.
            static constexpr int kCube[6] = {0, 95, 135, 175, 215, 255};
            const int r = level(colour.r), g = level(colour.g), b = level(colour.b);
            const Rgb cube{static_cast<uint8_t>(kCube[r]), static_cast<uint8_t>(kCube[g]),
                           static_cast<uint8_t>(kCube[b])};
            const int average = (colour.r + colour.g + colour.b) / 3;
            // The ramp has 24 greys, 8 to 238 in steps of 10. The clamp keeps white, which would
            // give step 25, within it.
            const int greyStep = std::clamp((average - 3) / 10, 0, 23);
            const uint8_t greyLevel = static_cast<uint8_t>(8 + greyStep * 10);
            const Rgb grey{greyLevel, greyLevel, greyLevel};
            // For 170,170,170 the cube offers 175 (distance 75) and the ramp 168 (distance 12), so
            // the index is 232 + 16 = 248. On a tie the cube is taken.
            const int index = distance(grey, colour) < distance(cube, colour)
                                  ? 232 + greyStep
                                  : 16 + 36 * r + 6 * g + b;
            return std::string(foreground ? "38;5;" : "48;5;") + std::to_string(index);
        }
        case ColourDepth::ansi16: {
            // The nearest of the VGA colours, in the terminal's order (red 1, blue 4).
            static constexpr int kAnsiOfVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};
            int best = 0;
            for (int i = 1; i < 16; ++i)
                if (distance(kVgaColours[static_cast<size_t>(i)], colour) <
                    distance(kVgaColours[static_cast<size_t>(best)], colour))
                    best = i;
            // Bit 3 of the VGA number is brightness and goes into the base, the rest is the hue:
            // 12 gives hue 4, ANSI 1, so 91 as foreground and 101 as background.
            const int ansi = kAnsiOfVga[best & 7];
            const int base = foreground ? (best >= 8 ? 90 : 30) : (best >= 8 ? 100 : 40);
            return std::to_string(base + ansi);
        }
    }
    return "0";
}

std::string encodeCells(const std::vector<Cell>& cells, int columns, int rows,
                        const Colours& colours, ColourDepth depth, std::vector<Cell>& shown) {
    std::string out;
    // Only the sizes are compared, and 80x24 has as many cells as 60x32, so the caller must clear
    // `shown` when the dimensions change. The test also keeps the row comparison below from
    // reading past a shorter `shown`.
    const bool all = shown.size() != cells.size();
    for (int r = 0; r < rows; ++r) {
        const auto begin = cells.begin() + static_cast<long>(r) * columns;
        if (!all &&
            std::equal(begin, begin + columns, shown.begin() + static_cast<long>(r) * columns))
            continue;
        out += "\033[" + std::to_string(r + 1) + ";1H";
        // -1 equals no colour, so the first cell of each row sent sets both colours; within a row
        // they are sent again only on a change.
        int fg = -1, bg = -1;
        for (int c = 0; c < columns; ++c) {
            const Cell& cell = cells[static_cast<size_t>(r) * columns + c];
            if (cell.fg != fg || cell.bg != bg) {
                out += "\033[" + sgrColour(colours[cell.fg], true, depth) + ";" +
                       sgrColour(colours[cell.bg], false, depth) + "m";
                fg = cell.fg;
                bg = cell.bg;
            }
            appendUtf8(out, cell.glyph);
        }
    }
    // Leaves no colours behind for whatever is written next. When no row differs the result stays
    // empty.
    if (!out.empty()) out += "\033[0m";
    // From here on these cells count as being on the screen, so the caller has to write out the
    // returned string.
    shown = cells;
    return out;
}

}  // namespace gfx
