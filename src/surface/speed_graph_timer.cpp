/*
 * Reprograms the PC's system timer between a fast and the normal rate, and reloads DOS's time of
 * day from the BIOS clock.
 */
#include "surface/speed_graph_timer.h"

#include "ata/status_refresh.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t kFastDivisor = 0x2000;

constexpr int kBiosTimeInterrupt = 0x1A, kDosInterrupt = 0x21;
constexpr uint16_t kReadRtcTime = 0x0200, kSetDosTime = 0x2D00;

// Each nibble is one decimal digit: 0x59 gives 5 * 10 + 9 = 59.
int fromBcd(uint8_t value) {
    return (value >> 4) * 10 + (value & 0x0F);
}

}  // namespace

void speedUpSystemTimer() {
    setSystemTimerDivisor(kFastDivisor);
}

void restoreSystemTimer() {
    setSystemTimerDivisor(0);
}

void restoreDosTime() {
    platform::CpuRegs regs;
    do {
        // The interrupt changes the registers, so each try starts from a cleared set.
        regs = platform::CpuRegs{};
        regs.ax = kReadRtcTime;
        int86(kBiosTimeInterrupt, regs);
    } while (regs.carry);
    const int hour = fromBcd(regs.ch());
    const int minute = fromBcd(regs.cl());
    const int second = fromBcd(regs.dh());
    platform::CpuRegs set;
    set.ax = kSetDosTime;
    // The hour goes in CH and the minute in CL: 13:45 is 0x0D2D.
    set.cx = static_cast<uint16_t>(hour << 8 | minute);
    set.dx = static_cast<uint16_t>(second << 8);
    int86(kDosInterrupt, set);
    statusFreeze = 0;
}
