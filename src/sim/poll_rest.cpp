#include "sim/poll_rest.h"

#include <algorithm>

namespace sim {

namespace {
// Host times. A rest shorter than the shortest costs more (the system call and the wake) than
// spinning through it; the longest bounds a rest on a clock slowed right down; the margin is
// kept on top of the lateness seen; the lateness counted is bounded, so that a host held up
// once makes the next commands spin a little longer, not for ever.
constexpr uint64_t kShortestRestNs = 20'000;
constexpr uint64_t kLongestRestNs = 1'000'000;
constexpr uint64_t kMarginNs = 10'000;
constexpr uint64_t kLatestCountedNs = 200'000;

uint64_t scaled(uint64_t value, uint64_t numerator, uint64_t denominator) {
    return static_cast<uint64_t>(static_cast<double>(value) * static_cast<double>(numerator) /
                                 static_cast<double>(denominator));
}
}  // namespace

void PollRest::untilNear(uint64_t aheadNs) {
    const uint64_t aheadHostNs = clock_.hostNsFor(aheadNs);
    const uint64_t keepHostNs = lateHostNs_ + kMarginNs;
    if (aheadHostNs <= keepHostNs + kShortestRestNs) return;
    const uint64_t restNs = scaled(aheadNs, aheadHostNs - keepHostNs, aheadHostNs);
    rest(std::min(restNs, kSliceNs));
}

void PollRest::slice() {
    rest(kSliceNs);
}

void PollRest::rest(uint64_t machineNs) {
    uint64_t hostNs = clock_.hostNsFor(machineNs);
    if (hostNs > kLongestRestNs) {
        machineNs = scaled(machineNs, kLongestRestNs, hostNs);
        hostNs = kLongestRestNs;
    }
    if (hostNs < kShortestRestNs || machineNs == 0) return;
    const uint64_t start = platform::hostSteadyNs();
    clock_.restNs(machineNs);
    const uint64_t took = platform::hostSteadyNs() - start;
    const uint64_t late = std::min(took > hostNs ? took - hostNs : 0, kLatestCountedNs);
    // A later wake counts at once; an earlier one lowers the margin slowly.
    lateHostNs_ = late >= lateHostNs_ ? late : lateHostNs_ - (lateHostNs_ - late) / 8;
}

}  // namespace sim
