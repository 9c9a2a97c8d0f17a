// What the drive waits go by, below the waits themselves (drive_handle.h has them, ata_wait.h
// their older forms): BIOS tick arithmetic across the midnight roll-over, the BSY limit of the
// settings in ticks, and the program-wide switch that leaves Esc between a job's commands.
#pragma once

#include <cstdint>

// The BSY limit in BIOS ticks: bsyTimeout seconds × 17 ticks, in 32 bits (the settings allow up
// to 9999 s, which a 16-bit product would wrap to a fraction of a second).
uint32_t ataBsyLimitTicks();

// While one lives, the bounded waits (ataWaitNotBusy, ataWaitDrq and the transfers built on
// them) leave Esc in the keyboard buffer instead of bringing up the "Ожидание BSY" dialog at
// once: a job whose commands must run to their end (a write, whose data phase cannot be cut
// short) reads the Esc between commands and stops there. The BSY time-out still asks.
class AtaEscBetweenCommands {
  public:
    AtaEscBetweenCommands();
    ~AtaEscBetweenCommands();
    AtaEscBetweenCommands(const AtaEscBetweenCommands&) = delete;
    AtaEscBetweenCommands& operator=(const AtaEscBetweenCommands&) = delete;
};
// True while an AtaEscBetweenCommands lives.
bool ataEscBetweenCommands();

// The BIOS ticks elapsed since `start`, across the midnight roll-over.
uint32_t ticksSince(uint32_t start);
// The same between two readings of a tick count.
uint32_t ticksBetween(uint32_t start, uint32_t now);
