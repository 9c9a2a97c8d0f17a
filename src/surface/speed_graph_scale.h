// Where the speed graph puts things on its 640x480 screen: sectors per pixel column from LBA 0,
// KB/s per pixel row up to one and a half times the reference speed, and the axis labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// BGI's getmaxx and getmaxy of the VGAHI screen.
constexpr int kGraphMaxX = 639;
constexpr int kGraphMaxY = 479;

struct GraphScale {
    uint64_t spp = 256;     // sectors per pixel column, a multiple of 256
    uint32_t kbpp = 1;      // KB/s per pixel row, never 0
    int32_t top = 0;        // KB/s at the top of the screen
    uint32_t refSpeed = 0;  // KB/s the scale was made for
};

// spp: `end` / 589, at least 256, rounded up to a multiple of 256, so that `end` falls at column
// 589 or before; top: refSpeed × 3 / 2; kbpp: top / 479, at least 1 (a reference speed below
// 320 KB/s, or 0, would otherwise leave no scale to divide by).
GraphScale graphScale(uint64_t end, uint32_t refSpeed);

// The pixel column of an LBA and the pixel row of a speed in KB/s.
int graphColumn(uint64_t lba, const GraphScale& scale);
int graphRow(double speed, const GraphScale& scale);

struct GraphLabel {
    int x = 0, y = 0;  // where outtextxy puts the text
    std::string text;
};

// Megabytes under every 63rd column from 63 on, at the bottom: (spp × x) >> 11.
std::vector<GraphLabel> lbaAxisLabels(const GraphScale& scale);
// KB/s beside every 46th row from 46 up, on the right: "%5lu" of y × kbpp.
std::vector<GraphLabel> speedAxisLabels(const GraphScale& scale);
