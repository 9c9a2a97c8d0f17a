// The system timer while the speed graph measures: channel 0 of the 8253/8254 counts with a
// divisor of 2000h instead of 65536, so the BIOS tick count runs eight times faster (about 145.65
// ticks a second) and one 256-sector command is timed to some 7 ms. DOS's time of day is wrong
// meanwhile and is set back from the real-time clock afterwards. Only the PC's own clocks
// change: the host's clock is never set.
#pragma once

#include <cstdint>

// Ticks per second at the fast rate (1193182 / 8192, rounded down), as the graph counts them.
constexpr uint32_t kFastTicksPerSecond = 145;

// Divisor 2000h: 00h then 20h to port 40h.
void speedUpSystemTimer();
// Divisor 65536 (written as 0): 00h and 00h to port 40h, 18.2 ticks a second again.
void restoreSystemTimer();

// DOS time of day from the real-time clock (INT 1Ah/02h, read again while the clock is being
// updated; INT 21h/2Dh with hundredths 0), and the register status line free again
// (statusFreeze 0).
void restoreDosTime();
