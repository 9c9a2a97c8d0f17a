#include "ata/tsc_stopwatch.h"

#include "ata/channel.h"
#include "platform/pc.h"

uint32_t tscPer500ms = 0;
double tscStartValue = 0.0;

uint32_t tscRead() {
    return static_cast<uint32_t>(rdtsc() >> 4);
}

void tscCalibrate() {
    const uint32_t a = tscRead();
    delay(500);
    const uint32_t b = tscRead();
    tscPer500ms = b - a;
}

void tscStart() {
    tscStartValue = static_cast<double>(tscRead());
}

namespace {

double unitsToMs(uint64_t units) {
    const uint32_t per500ms = tscPer500ms != 0 ? tscPer500ms : 1;
    return static_cast<double>(units) * 500.0 / static_cast<double>(per500ms);
}

}  // namespace

double tscElapsedMs() {
    return unitsToMs(tscRead() - static_cast<uint32_t>(tscStartValue));
}

int ataWaitNotBusyMs(double limitMs) {
    tscStart();
    // The time is summed poll by poll: one step between two readings is far shorter than the
    // 32-bit window, so a limit longer than the window (about 23 s at 3 GHz; the seek test takes
    // up to 65535 ms) still runs out on a drive that stays busy.
    uint32_t last = static_cast<uint32_t>(tscStartValue);
    uint64_t units = 0;
    for (;;) {
        const uint32_t now = tscRead();
        units += static_cast<uint32_t>(now - last);
        last = now;
        if (unitsToMs(units) >= limitMs) {
            // One last look once the limit has passed: a poll held up past the limit (the host
            // busy elsewhere) still sees a drive that finished in time. A limit of 0 looks not.
            return limitMs > 0 && (inportb(channel.statusPort) & ata_status::kBsy) == 0 ? 0 : 1;
        }
        if ((inportb(channel.statusPort) & ata_status::kBsy) == 0) return 0;
    }
}
