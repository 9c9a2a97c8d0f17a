/*
 * Converts between drive units and pixels for the speed graph. graphScale fixes the sectors per
 * column and the KB/s per row once, and the conversions and axis labels work from that result, so
 * curve and labels agree. Both divisors are kept above zero there, which lets the other functions
 * divide without a test.
 */
#include "surface/speed_graph_scale.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

constexpr uint64_t kBlock = 256;
constexpr int kLbaColumns = kGraphMaxX - 50;            // 589
constexpr int kLbaLabelStep = kGraphMaxX / 10;          // 63
constexpr int kSpeedLabelStep = 2 * (kGraphMaxY / 20);  // 46
constexpr int kSectorsPerMbShift = 11;                  // 2048 sectors make a megabyte
// The largest reference speed whose top (× 3, then / 2) signed 32-bit arithmetic holds.
constexpr uint32_t kMaxRefSpeed = INT32_MAX / 3;

std::string number(const char* format, uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// For an end of 1000000, 1000000 / 589 is 1697, rounded up to 1792 sectors per column, which puts
// the end in column 558. A reference of 102400 KB/s gives a top of 153600 and 320 KB/s per row.
GraphScale graphScale(uint64_t end, uint32_t refSpeed) {
    GraphScale scale;
    scale.spp = std::max<uint64_t>(end / kLbaColumns, kBlock);
    // The plot advances by 256 sectors and draws where the LBA divides evenly by spp; with another
    // spp it would step over most column borders.
    scale.spp = (scale.spp + kBlock - 1) / kBlock * kBlock;
    scale.refSpeed = std::min(refSpeed, kMaxRefSpeed);
    scale.top = static_cast<int32_t>(scale.refSpeed) * 3 / 2;
    scale.kbpp = std::max<uint32_t>(static_cast<uint32_t>(scale.top) / kGraphMaxY, 1);
    return scale;
}

int graphColumn(uint64_t lba, const GraphScale& scale) {
    // Capped before the cast, since an LBA far beyond the scale could exceed an int.
    return static_cast<int>(std::min<uint64_t>(lba / scale.spp, INT32_MAX));
}

int graphRow(double speed, const GraphScale& scale) {
    // Rows count downward from the top of the screen, so a higher speed gives a smaller row.
    return kGraphMaxY - static_cast<int>(speed / scale.kbpp);
}

std::vector<GraphLabel> lbaAxisLabels(const GraphScale& scale) {
    std::vector<GraphLabel> labels;
    // Runs from 63 to 567. At 1792 sectors per column, the first label reads 63 × 1792 >> 11 = 55.
    for (int x = kLbaLabelStep; x < kGraphMaxX - kLbaLabelStep; x += kLbaLabelStep) {
        const uint64_t mb = (scale.spp * static_cast<uint64_t>(x)) >> kSectorsPerMbShift;
        labels.push_back({x - 50, kGraphMaxY - 15, number("%" PRIu64, mb)});
    }
    return labels;
}

std::vector<GraphLabel> speedAxisLabels(const GraphScale& scale) {
    std::vector<GraphLabel> labels;
    // The heights 46 to 414 are measured up from the bottom; at 320 KB/s per row, the first label
    // reads 14720.
    for (int y = kSpeedLabelStep; y < kGraphMaxY - 23; y += kSpeedLabelStep) {
        const uint64_t kbps = static_cast<uint64_t>(y) * scale.kbpp;
        labels.push_back({kGraphMaxX - 50, kGraphMaxY - y + 10, number("%5" PRIu64, kbps)});
    }
    return labels;
}
