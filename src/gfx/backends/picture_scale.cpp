/*
 * Resizes a picture by giving each output pixel the colour areaColour picks from the source
 * rectangle it covers. Colours are chosen, not blended, so palette indexes stay valid.
 */
#include "gfx/backends/picture_scale.h"

#include <algorithm>
#include <array>

namespace gfx {

uint8_t areaColour(const Picture& picture, int x0, int y0, int x1, int y1) {
    std::array<int, 16> count{};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++count[picture.at(x, y) & 15];
    for (uint8_t mark : picture.marks)
        if (count[mark & 15] > 0) return mark & 15;
    // Colour 0 is the background: it shows only where nothing else was drawn.
    const auto best = std::max_element(count.begin() + 1, count.end());
    return *best > 0 ? static_cast<uint8_t>(best - count.begin()) : 0;
}

Picture resizedPicture(const Picture& picture, int width, int height) {
    Picture out;
    out.width = width;
    out.height = height;
    out.colours = picture.colours;
    out.marks = picture.marks;
    out.pixels.resize(static_cast<size_t>(width) * height);
    // An empty source has nothing to sample, so the output keeps the zeros from resize.
    if (picture.width <= 0 || picture.height <= 0) return out;
    for (int y = 0; y < height; ++y) {
        const int y0 = y * picture.height / height,
                  y1 = std::max(y0 + 1, (y + 1) * picture.height / height);
        for (int x = 0; x < width; ++x) {
            // Shrinking 640 to 80, x = 1 covers columns 8 to 15. Growing 2 to 4, x = 0 would cover
            // 0 to 0; max widens it to one column.
            const int x0 = x * picture.width / width,
                      x1 = std::max(x0 + 1, (x + 1) * picture.width / width);
            out.pixels[static_cast<size_t>(y) * width + x] = areaColour(picture, x0, y0, x1, y1);
        }
    }
    return out;
}

}  // namespace gfx
