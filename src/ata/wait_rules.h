// What the drive waits go by, below the waits themselves (drive_handle.h has them, ata_wait.h
// their older forms): BIOS tick arithmetic across the midnight roll-over and the BSY limit of
// the settings in ticks.
#pragma once

#include <cstdint>

// The BSY limit in BIOS ticks: bsyTimeout seconds × 17 ticks, in 32 bits (the settings allow up
// to 9999 s, which a 16-bit product would wrap to a fraction of a second).
uint32_t ataBsyLimitTicks();

// The BIOS ticks elapsed since `start`, across the midnight roll-over.
uint32_t ticksSince(uint32_t start);
// The same between two readings of a tick count.
uint32_t ticksBetween(uint32_t start, uint32_t now);
