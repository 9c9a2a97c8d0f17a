// The screen of the graphics mode: one 4-bit colour value per pixel, and the raster operations
// the drawing calls are made of. Everything is clipped at the edges of the picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace gfx {

struct Point {
    int x = 0, y = 0;
};

// How areas are filled: an 8x8 pattern whose set bits take the fill colour and whose clear bits
// the background (colour 0), as the EGA/VGA driver fills.
struct FillBrush {
    std::array<uint8_t, 8> pattern{};
    uint8_t colour = 15;
    uint8_t at(int x, int y) const { return (pattern[y & 7] & (0x80 >> (x & 7))) ? colour : 0; }
};

class Framebuffer {
  public:
    Framebuffer(int width, int height) : width_(width), height_(height), px_(width * height, 0) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Off-screen pixels read as 0 and are not written.
    uint8_t get(int x, int y) const { return inside(x, y) ? px_[y * width_ + x] : 0; }
    void set(int x, int y, uint8_t colour) {
        if (inside(x, y)) px_[y * width_ + x] = colour & 15;
    }
    void clear(uint8_t colour);
    const uint8_t* data() const { return px_.data(); }

    // A line with both end points included (Bresenham).
    void line(int x0, int y0, int x1, int y1, uint8_t colour);
    // The pixels x0..x1 of row y from the brush.
    void span(int y, int x0, int x1, const FillBrush& brush);
    // The rectangle with both corners included, in any order.
    void bar(int x0, int y0, int x1, int y1, const FillBrush& brush);
    // Fills the area around (x, y) that is bounded by pixels of the border colour (4-connected).
    // Nothing happens when the seed is off the screen or is itself border.
    void floodFill(int x, int y, uint8_t border, const FillBrush& brush);
    // Fills the inside of a polygon (closed implicitly; even-odd rule, so concave and
    // self-crossing outlines work) at the pixel centres.
    void fillPolygon(const std::vector<Point>& points, const FillBrush& brush);

  private:
    int width_, height_;
    std::vector<uint8_t> px_;
};

}  // namespace gfx
