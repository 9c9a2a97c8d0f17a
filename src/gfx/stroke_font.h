// The small stroked font: each character is a few polylines on a grid whose unit is one pixel at
// the font's natural size (character size 4). Indexed by CP866 byte; each glyph also knows the
// Unicode character it shows, so that a text screen can print the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gfx {

// Heights in font units, from the top of the capitals (y = 0) downwards.
constexpr int kFontCapToBaseline = 7;
constexpr int kFontDescender = 2;
constexpr int kFontHeight = kFontCapToBaseline + kFontDescender;

// The advance of the character in font units (the width of a box for a character the font
// does not have).
int glyphAdvance(uint8_t code);
bool glyphDefined(uint8_t code);
// The Unicode character for a CP866 code of the font (0 when the font has no glyph for it).
char32_t glyphUnicode(uint8_t code);

// Calls stroke(x0, y0, x1, y1) for each line of the glyph, in font units.
template <typename Stroke>
void forEachStroke(uint8_t code, Stroke&& stroke);

// The glyph's outline as "xy xy|xy xy" digit pairs; used by forEachStroke.
std::string_view glyphOutline(uint8_t code);

template <typename Stroke>
void forEachStroke(uint8_t code, Stroke&& stroke) {
    const std::string_view s = glyphOutline(code);
    bool havePen = false;
    int px = 0, py = 0;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '|') {
            havePen = false;
            ++i;
            continue;
        }
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= s.size()) break;
        const int x = s[i] - '0', y = s[i + 1] - '0';
        i += 2;
        if (havePen) stroke(px, py, x, y);
        // A polyline of one point is a dot.
        const bool single = !havePen && (i >= s.size() || s[i] == '|');
        if (single) stroke(x, y, x, y);
        px = x;
        py = y;
        havePen = true;
    }
}

}  // namespace gfx
