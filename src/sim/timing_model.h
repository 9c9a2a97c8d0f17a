// How long the mechanics of a drive take, in machine nanoseconds: command overhead, seek from
// the current head position, rotational latency from the angle the platter is at, and transfer
// at the rate of the zone the sectors lie in (outer zones are faster). All parameters zero gives
// a drive with no latency at all, which the benchmarks use.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

struct TimingParams {
    double rpm = 7200;
    std::vector<double> zonesMBps = {60.0};  // outer to inner, spread evenly over the LBAs
    double trackToTrackMs = 1.0;
    double averageSeekMs = 8.5;
    double fullStrokeMs = 17.0;
    double overheadMs = 0.1;          // per command, before anything moves
    double resetMs = 2.0;             // soft reset until BSY clears
    double spinUpMs = 4000.0;         // from standby to ready
    double errorRecoveryMs = 600.0;   // retries before a sector is reported uncorrectable
    uint32_t sectorsPerTrack = 1000;  // average, for the rotational position of an LBA

    // No latency of any kind.
    static TimingParams none();
    bool zeroLatency() const;
};

class TimingModel {
  public:
    TimingModel(const TimingParams& params, uint64_t nativeSectors);

    const TimingParams& params() const { return params_; }
    bool zeroLatency() const { return zero_; }

    uint64_t overheadNs() const { return overheadNs_; }
    // After the host has taken a block the drive is busy for at least this long before it
    // raises DRQ for the next one.
    uint64_t blockTurnaroundNs() const { return zero_ ? 0 : 2000; }
    uint64_t resetNs() const { return resetNs_; }
    uint64_t spinUpNs() const { return spinUpNs_; }
    // Retries spent on an unreadable sector (a tenth of it for the no-retry opcodes).
    uint64_t errorRecoveryNs(bool retries) const {
        return retries ? recoveryNs_ : recoveryNs_ / 10;
    }
    // Seek to `lba` and wait for it to come under the head, starting at machine time `nowNs`; moves
    // the head there. Sequential access (the sector after the last one touched) costs nothing.
    uint64_t positionNs(uint64_t lba, uint64_t nowNs);
    // The same time without moving the head.
    uint64_t positionNsFromHead(uint64_t lba, uint64_t nowNs) const;
    // Transfer of one sector at `lba` at the rate of its zone.
    uint64_t sectorNs(uint64_t lba) const;
    // The head has passed over [lba, lba + count).
    void moveHead(uint64_t lastLbaPlusOne) { head_ = lastLbaPlusOne; }
    uint64_t head() const { return head_; }

    // Acoustic management slows the seeks: 1.0 at FEh (fastest) up to 1.6 at 80h (quietest).
    void setSeekFactor(double factor) { seekFactor_ = factor; }
    uint64_t rotationNs() const { return rotationNs_; }
    // Average rate over the whole surface, MB/s (for the security erase time).
    double averageMBps() const;

  private:
    uint64_t seekNs(uint64_t from, uint64_t to) const;

    TimingParams params_;
    uint64_t native_;
    bool zero_;
    uint64_t overheadNs_, resetNs_, spinUpNs_, recoveryNs_, rotationNs_;
    std::vector<uint64_t> zoneSectorNs_;
    uint64_t head_ = 0;
    double seekFactor_ = 1.0;
};

}  // namespace sim
