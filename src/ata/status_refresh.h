// What the drive waits need from the register status line on the bottom row.
#pragma once

#include <cstdint>

// While it equals 1 the register status line is not refreshed (the surface tests and the speed
// graph own the screen then). Any other value, 2 included, lets it refresh.
extern uint16_t statusFreeze;

// One update of the register status line: one read of the status register, a redraw only when
// the bits (the index bit aside) changed. Nothing while the line does not exist.
void refreshRegisterStatus();
// The same with the status a drive wait's poll has just read, which the line shows without
// reading the register again.
void refreshRegisterStatus(uint8_t status);
