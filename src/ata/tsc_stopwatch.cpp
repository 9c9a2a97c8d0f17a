#include "ata/tsc_stopwatch.h"

#include "platform/machine.h"
#include "platform/pc.h"

uint32_t tscPer500ms = 0;
double tscStartValue = 0.0;

namespace {

bool startAtNextReading = false;

constexpr uint64_t kCalibrationNs = 500'000'000;

struct PendingCalibration {
    bool pending = false;
    uint64_t tsc = 0;  // the full counter: a late completion never sees it wrap
    uint64_t ns = 0;   // the machine's clock
    const platform::Machine* machine = nullptr;  // whose clock and counter they are
};
PendingCalibration calibration;

uint64_t machineNs() {
    return platform::machine().clock().nowNs();
}

// Counter units per 500 ms from the span since tscCalibrateBegin, rounded to the nearest. A
// calibration begun on another machine (a test that changed it) is dropped.
void completeCalibration() {
    calibration.pending = false;
    if (calibration.machine != &platform::machine()) return;
    const uint64_t units = (rdtsc() - calibration.tsc) >> 4;
    const uint64_t ns = machineNs() - calibration.ns;
    const double per500ms =
        static_cast<double>(units) * static_cast<double>(kCalibrationNs) / static_cast<double>(ns);
    tscPer500ms = static_cast<uint32_t>(per500ms + 0.5);
}

}  // namespace

uint32_t tscRead() {
    return static_cast<uint32_t>(rdtsc() >> 4);
}

void tscCalibrate() {
    calibration.pending = false;
    const uint32_t a = tscRead();
    delay(500);
    const uint32_t b = tscRead();
    tscPer500ms = b - a;
}

void tscCalibrateBegin() {
    calibration.pending = true;
    calibration.machine = &platform::machine();
    calibration.ns = machineNs();
    calibration.tsc = rdtsc();
}

void tscCalibrateIdle() {
    if (!calibration.pending) return;
    if (calibration.machine != &platform::machine() ||
        machineNs() - calibration.ns >= kCalibrationNs) {
        completeCalibration();
    }
}

bool tscCalibrationPending() {
    return calibration.pending;
}

void tscStart() {
    if (calibration.pending) {
        const uint64_t passed = machineNs() - calibration.ns;
        if (calibration.machine == &platform::machine() && passed < kCalibrationNs) {
            delay(static_cast<unsigned>((kCalibrationNs - passed + 999'999) / 1'000'000));
        }
        completeCalibration();
    }
    startAtNextReading = false;
    tscStartValue = static_cast<double>(tscRead());
}

void tscStartAtNextReading() {
    startAtNextReading = true;
}

double tscElapsedMs() {
    if (startAtNextReading) {
        startAtNextReading = false;
        tscStartValue = static_cast<double>(tscRead());
        return 0.0;
    }
    return tscUnitsToMs(tscRead() - static_cast<uint32_t>(tscStartValue));
}
