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

double tscElapsedMs() {
    const uint32_t elapsed = tscRead() - static_cast<uint32_t>(tscStartValue);
    const uint32_t per500ms = tscPer500ms != 0 ? tscPer500ms : 1;
    return static_cast<double>(elapsed) * 500.0 / static_cast<double>(per500ms);
}

int ataWaitNotBusyMs(double limitMs) {
    tscStart();
    for (;;) {
        if (tscElapsedMs() >= limitMs) return 1;
        if ((inportb(channel.statusPort) & ata_status::kBsy) == 0) return 0;
    }
}
