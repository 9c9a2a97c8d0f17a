/*
 * Fills the speed graph's dialog record with its defaults and turns the edited record into a
 * GraphRun. The record holds text and bit words, the run holds numbers and flags. A reference
 * speed of 0 in the result goes with autoSpeed on, so a measurement must fill it before a scale is
 * made.
 */
#include "surface/speed_graph_params.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "services/parse_number.h"

GraphParams graphParams{};

namespace {

// Clears the low eight bits: 1000 becomes 768.
constexpr uint64_t kBlockMask = ~uint64_t{255};
constexpr uint32_t kKbPerMb = 1024;

// The copy has one byte more than the field, so the text ends in NUL even if the field is full.
template <size_t N>
uint64_t fieldNumber(const char (&field)[N]) {
    char text[N + 1] = {};
    std::memcpy(text, field, N);
    return parseLargeNumber(text);
}

}  // namespace

void fillGraphParams(GraphParams& params, uint64_t capacity) {
    std::snprintf(params.startText, sizeof params.startText, "0");
    std::snprintf(params.endText, sizeof params.endText, "%" PRIu64, capacity);
    std::snprintf(params.maxSpeedText, sizeof params.maxSpeedText, "%3u", 0u);
    params.autoSpeed = 1;
    params.lba48 = 0;
    params.readMode = 0;
}

void takeGraphParams(const GraphParams& params, GraphRun& run) {
    run.start = fieldNumber(params.startText) & kBlockMask;
    run.end = fieldNumber(params.endText) & kBlockMask;
    run.lba48 = (params.lba48 & 1) != 0;
    run.readMode = params.readMode == 1;
    run.autoSpeed = (params.autoSpeed & 1) != 0;
    run.refSpeed = 0;
    if (!run.autoSpeed) {
        char text[sizeof params.maxSpeedText + 1] = {};
        std::memcpy(text, params.maxSpeedText, sizeof params.maxSpeedText);
        unsigned long mbps = 0;
        // Text that is no number counts as 0 and so leads to the measurement.
        if (std::sscanf(text, "%lu", &mbps) != 1) mbps = 0;
        // A typed 100 gives 102400 KB/s.
        run.refSpeed = static_cast<uint32_t>(mbps) * kKbPerMb;  // four digits: no overflow
        if (run.refSpeed == 0) run.autoSpeed = true;
    }
}
