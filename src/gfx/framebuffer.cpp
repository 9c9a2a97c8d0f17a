/*
 * Draws into a row-major array with one byte per pixel. Rectangles, flood fills and polygons are
 * all reduced to horizontal spans, which clip once and then write straight into the row, while
 * lines go pixel by pixel through the clipping setter. Spans store the brush's colour unmasked, so
 * a brush must already hold a value of 0..15.
 */
#include "gfx/framebuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gfx {

void Framebuffer::clear(uint8_t colour) {
    std::fill(px_.begin(), px_.end(), static_cast<uint8_t>(colour & 15));
}

void Framebuffer::line(int x0, int y0, int x1, int y1, uint8_t colour) {
    // dy is kept negative so that one error term serves both axes. From (0,0) to (3,1) err starts
    // at 2, and the pixels are (0,0), (1,0), (2,1), (3,1).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, colour);
        if (x0 == x1 && y0 == y1) return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Framebuffer::span(int y, int x0, int x1, const FillBrush& brush) {
    // Must come before the row pointer is formed, which needs a valid y. A span wholly left or
    // right of the screen ends up with x0 > x1 and writes nothing.
    if (y < 0 || y >= height_) return;
    if (x0 > x1) std::swap(x0, x1);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_ - 1);
    uint8_t* row = &px_[y * width_];
    for (int x = x0; x <= x1; ++x) row[x] = brush.at(x, y);
}

void Framebuffer::bar(int x0, int y0, int x1, int y1, const FillBrush& brush) {
    if (y0 > y1) std::swap(y0, y1);
    for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) span(y, x0, x1, brush);
}

void Framebuffer::floodFill(int x, int y, uint8_t border, const FillBrush& brush) {
    border &= 15;
    if (!inside(x, y) || get(x, y) == border) return;
    // Visited marks rather than colours end the search, so that a pattern (or a fill colour
    // equal to what is already there) cannot make it run in circles.
    std::vector<bool> seen(px_.size(), false);
    std::vector<Point> stack{{x, y}};
    while (!stack.empty()) {
        Point p = stack.back();
        stack.pop_back();
        int left = p.x;
        auto open = [&](int cx, int cy) {
            return inside(cx, cy) && !seen[cy * width_ + cx] && get(cx, cy) != border;
        };
        // The same run can be pushed from several neighbours; a seed already covered is dropped
        // here.
        if (!open(left, p.y)) continue;
        while (open(left - 1, p.y)) --left;
        int right = p.x;
        while (open(right + 1, p.y)) ++right;
        for (int cx = left; cx <= right; ++cx) seen[p.y * width_ + cx] = true;
        span(p.y, left, right, brush);
        // Pushes one seed per open run in the rows above and below: with 2..4 and 6 open, only 2
        // and 6. Staying within left..right keeps diagonal gaps closed.
        for (int ny : {p.y - 1, p.y + 1}) {
            bool inRun = false;
            for (int cx = left; cx <= right; ++cx) {
                const bool o = open(cx, ny);
                if (o && !inRun) stack.push_back({cx, ny});
                inRun = o;
            }
        }
    }
}

void Framebuffer::fillPolygon(const std::vector<Point>& points, const FillBrush& brush) {
    if (points.size() < 3) return;
    int top = points[0].y, bottom = points[0].y;
    for (const Point& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, height_ - 1);
    std::vector<double> crossings;
    for (int y = top; y <= bottom; ++y) {
        crossings.clear();
        // Vertices have whole coordinates, so a centre never hits one, and a closed outline gives
        // an even number of crossings.
        const double cy = y + 0.5;  // the centre of the row's pixels
        for (size_t i = 0; i < points.size(); ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % points.size()];
            if (a.y == b.y) continue;
            const double ylo = std::min(a.y, b.y), yhi = std::max(a.y, b.y);
            if (cy < ylo || cy >= yhi) continue;
            crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Takes the pixels whose centres lie between the crossings: 0 and 4 give pixels 0..3.
            const int x0 = static_cast<int>(std::ceil(crossings[i] - 0.5));
            const int x1 = static_cast<int>(std::floor(crossings[i + 1] - 0.5));
            if (x0 <= x1) span(y, x0, x1, brush);
        }
    }
}

}  // namespace gfx
