/*
 * Turns drive parameters given in milliseconds, rpm and MB/s into nanosecond delays. The
 * constructor converts the fixed ones once; seek and rotation are worked out per access from the
 * head position and the machine time passed in. The head is the only state that positioning
 * changes.
 */
#include "sim/timing_model.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
uint64_t msToNs(double ms) {
    return ms <= 0 ? 0 : static_cast<uint64_t>(ms * 1e6);
}
}  // namespace

TimingParams TimingParams::none() {
    TimingParams p;
    p.rpm = 0;
    p.zonesMBps.clear();
    p.trackToTrackMs = p.averageSeekMs = p.fullStrokeMs = 0;
    p.overheadMs = p.resetMs = p.spinUpMs = p.errorRecoveryMs = 0;
    return p;
}

// Zones listed with a zero rate count as no latency, just like an empty list.
bool TimingParams::zeroLatency() const {
    bool anyZone = std::any_of(zonesMBps.begin(), zonesMBps.end(), [](double v) { return v > 0; });
    return rpm <= 0 && !anyZone && trackToTrackMs <= 0 && averageSeekMs <= 0 && fullStrokeMs <= 0 &&
           overheadMs <= 0 && resetMs <= 0 && spinUpMs <= 0 && errorRecoveryMs <= 0;
}

TimingModel::TimingModel(const TimingParams& params, uint64_t nativeSectors)
    : params_(params), native_(std::max<uint64_t>(nativeSectors, 1)), zero_(params.zeroLatency()) {
    overheadNs_ = msToNs(params.overheadMs);
    resetNs_ = msToNs(params.resetMs);
    spinUpNs_ = msToNs(params.spinUpMs);
    recoveryNs_ = msToNs(params.errorRecoveryMs);
    // One turn at 7200 rpm is 60e9 / 7200 = 8333333 ns.
    rotationNs_ = params.rpm > 0 ? static_cast<uint64_t>(60e9 / params.rpm) : 0;
    // A sector at 60 MB/s takes 512000 / 60 = 8533 ns. A zone without a rate still gets an entry,
    // since sectorNs() finds zones by index.
    for (double mbps : params.zonesMBps)
        zoneSectorNs_.push_back(mbps > 0 ? static_cast<uint64_t>(512.0 * 1e3 / mbps) : 0);
}

uint64_t TimingModel::sectorNs(uint64_t lba) const {
    if (zoneSectorNs_.empty()) return 0;
    // The product is 128 bits wide so that it cannot overflow. With 1000 sectors and 4 zones, LBA
    // 250 falls in zone 1; addresses past the end use the last zone.
    size_t zone = static_cast<size_t>(static_cast<unsigned __int128>(std::min(lba, native_ - 1)) *
                                      zoneSectorNs_.size() / native_);
    return zoneSectorNs_[zone];
}

double TimingModel::averageMBps() const {
    double sum = 0;
    int n = 0;
    for (double v : params_.zonesMBps) {
        if (v > 0) {
            sum += v;
            ++n;
        }
    }
    return n ? sum / n : 0;
}

uint64_t TimingModel::seekNs(uint64_t from, uint64_t to) const {
    if (from == to) return 0;
    double distance = static_cast<double>(from > to ? from - to : to - from) / native_;
    // Short seeks are dominated by settling, long ones by the arm's travel: the square-root law,
    // fitted so that a third of the stroke takes the average seek time.
    double t2t = params_.trackToTrackMs, avg = std::max(params_.averageSeekMs, t2t);
    // At a distance of 1/3 the root is 1, which gives exactly the average. The defaults give about
    // 14 ms for a full stroke, under the 17 ms cap.
    double ms = t2t + (avg - t2t) * std::sqrt(3.0 * distance);
    if (params_.fullStrokeMs > 0) ms = std::min(ms, params_.fullStrokeMs);
    return msToNs(ms * seekFactor_);
}

uint64_t TimingModel::positionNs(uint64_t lba, uint64_t nowNs) {
    const uint64_t ns = positionNsFromHead(lba, nowNs);
    head_ = lba;
    return ns;
}

uint64_t TimingModel::positionNsFromHead(uint64_t lba, uint64_t nowNs) const {
    if (lba == head_) return 0;
    uint64_t seek = seekNs(head_, lba);
    if (rotationNs_ == 0) return seek;
    // The platter keeps turning: the sector comes under the head when the rotation reaches its
    // angle, counted from where the platter is once the seek is over.
    uint64_t arrive = nowNs + seek;
    uint64_t spt = std::max<uint32_t>(params_.sectorsPerTrack, 1);
    uint64_t target = (lba % spt) * rotationNs_ / spt;
    // The angle follows from machine time alone. With a turn of 8333333 ns, a target of 4166666
    // and an angle of 6000000, the wait is 6499999 ns, always less than one turn.
    uint64_t angle = arrive % rotationNs_;
    uint64_t wait = target >= angle ? target - angle : rotationNs_ - angle + target;
    return seek + wait;
}

}  // namespace sim
