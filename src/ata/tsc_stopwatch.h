// The millisecond stopwatch over the time-stamp counter: calibrated once at start-up, then
// started and read by the timed drive waits and the verify test's block times. One stopwatch
// for the whole program: starting it again forgets the previous start.
#pragma once

#include <cstdint>

// Counter units (16 processor clocks) that pass in 500 ms; set by tscCalibrate.
extern uint32_t tscPer500ms;
// The reading taken by the last tscStart.
extern double tscStartValue;

// RDTSC shifted right by 4, low 32 bits: a window that wraps every 2^36 clocks.
uint32_t tscRead();
// Measures tscPer500ms over a 500 ms delay. Takes half a second.
void tscCalibrate();
// The same measurement without holding the program: tscCalibrateBegin notes the counter and
// the machine's clock, tscCalibrateIdle (called while the program waits for input) completes it
// once half a second has passed, however much later. A stopwatch started before that waits for
// the rest of the half second first, so no measurement ever runs uncalibrated.
void tscCalibrateBegin();
void tscCalibrateIdle();
// True while a calibration begun is not complete.
bool tscCalibrationPending();
// Starts the stopwatch (completing a pending calibration first).
void tscStart();
// Starts it at its next reading instead, without reading the counter now: a wait that found the
// drive ready at once marks the command as taking no time. tscElapsedMs then gives 0 and counts
// on from there; tscStart forgets it.
void tscStartAtNextReading();
// Milliseconds since the last tscStart. The count is taken modulo 2^32, so a wrap of the
// window in between still gives the true time (for spans shorter than the window). Before a
// calibration that measured anything every unit counts as 500 ms, so limits run out at once
// instead of never.
double tscElapsedMs();
// Milliseconds in `units` counter units, by the calibration (every unit 500 ms before one).
// Defined here: a timed wait converts on every poll.
inline double tscUnitsToMs(uint64_t units) {
    const uint32_t per500ms = tscPer500ms != 0 ? tscPer500ms : 1;
    return static_cast<double>(units) * 500.0 / static_cast<double>(per500ms);
}
