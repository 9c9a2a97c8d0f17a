#include "gfx/backends/sixel_encoder.h"

#include <array>
#include <vector>

#include "gfx/backends/picture_scale.h"

namespace gfx {

namespace {

// Four or more equal characters become a repeat, so 10 times '~' is sent as "!10~". Up to three go
// out plainly, since the repeat form is itself at least three characters long. A count of 0 writes
// nothing, which the first column of each pass relies on.
void appendRun(std::string& out, int count, char c) {
    if (count <= 0) return;
    if (count > 3) {
        out += '!';
        out += std::to_string(count);
        out += c;
    } else {
        out.append(static_cast<size_t>(count), c);
    }
}

}  // namespace

std::string encodeSixel(const Picture& source, int width, int height) {
    std::string out;
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return out;
    // Another size: every image pixel stands for the area it covers, so that thin lines and the
    // marked colours stay in a smaller image.
    const bool resized = width != source.width || height != source.height;
    const Picture scaled = resized ? resizedPicture(source, width, height) : Picture{};
    const Picture& picture = resized ? scaled : source;
    // P2 = 1: pixels left at 0 in every colour keep what is behind them (none are: every pixel
    // has one colour). Raster attributes: 1:1 aspect, the size.
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    out += "\033P0;1;0q\"1;1;";
    out += std::to_string(width);
    out += ';';
    out += std::to_string(height);
    for (int i = 0; i < 16; ++i) {
        const Rgb& c = picture.colours[static_cast<size_t>(i)];
        out += '#';
        out += std::to_string(i);
        out += ";2;";
        out += std::to_string((c.r * 100 + 127) / 255);
        out += ';';
        out += std::to_string((c.g * 100 + 127) / 255);
        out += ';';
        out += std::to_string((c.b * 100 + 127) / 255);
    }
    std::vector<std::array<uint8_t, 6>> band(static_cast<size_t>(width));
    for (int top = 0; top < height; top += 6) {
        const int rows = std::min(6, height - top);
        std::array<bool, 16> used{};
        for (int x = 0; x < width; ++x)
            for (int r = 0; r < rows; ++r) {
                const uint8_t v = picture.at(x, top + r);
                band[static_cast<size_t>(x)][static_cast<size_t>(r)] = v;
                used[v] = true;
            }
        bool first = true;
        for (int colour = 0; colour < 16; ++colour) {
            if (!used[static_cast<size_t>(colour)]) continue;
            if (!first) out += '$';  // back to the band's start for the next colour
            first = false;
            out += '#';
            out += std::to_string(colour);
            char runChar = 0;
            int runLength = 0;
            for (int x = 0; x < width; ++x) {
                int bits = 0;
                for (int r = 0; r < rows; ++r)
                    if (band[static_cast<size_t>(x)][static_cast<size_t>(r)] == colour)
                        bits |= 1 << r;
                const char c = static_cast<char>(63 + bits);
                if (c == runChar) {
                    ++runLength;
                } else {
                    appendRun(out, runLength, runChar);
                    runChar = c;
                    runLength = 1;
                }
            }
            // Trailing empty columns need not be sent.
            if (runChar != 63) appendRun(out, runLength, runChar);
        }
        if (top + 6 < height) out += '-';
    }
    out += "\033\\";
    return out;
}

}  // namespace gfx
