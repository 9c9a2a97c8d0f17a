#include "sim/poll_rest.h"

#include <algorithm>

namespace sim {

namespace {
// Host times. A rest shorter than the shortest costs more (the system call and the wake) than
// spinning through it; the longest bounds a rest on a clock slowed right down; the margin is
// kept on top of the lateness expected.
constexpr uint64_t kShortestRestNs = 20'000;
constexpr uint64_t kLongestRestNs = 2'000'000;
constexpr uint64_t kMarginNs = 4'000;
// The lateness expected is the level that about nine wakes in ten stay within: a later wake
// raises it by nine steps, an earlier one lowers it by one. A single wake far out (the
// core was busy with another process) moves it a little, not all the way, so the polls after
// it do not spin for the lateness of a wake that seldom comes; at most the highest.
constexpr uint64_t kLateStepNs = 250;
constexpr uint64_t kLateUpSteps = 9;
constexpr uint64_t kHighestLateNs = 200'000;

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
    if (!clock_.restsOnTheHost()) {
        // Nothing wakes late: what the rests end up as depends on the machine alone, however
        // busy the host is.
        clock_.restNs(machineNs);
        return;
    }
    const uint64_t start = platform::hostSteadyNs();
    clock_.restNs(machineNs);
    const uint64_t took = platform::hostSteadyNs() - start;
    const uint64_t late = took > hostNs ? took - hostNs : 0;
    if (late > lateHostNs_) {
        lateHostNs_ = std::min(lateHostNs_ + kLateUpSteps * kLateStepNs, kHighestLateNs);
    } else if (lateHostNs_ >= kLateStepNs) {
        lateHostNs_ -= kLateStepNs;
    }
}

}  // namespace sim
