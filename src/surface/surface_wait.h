// The waits the surface tests share: a wait for the drive that Esc can end and that the BSY
// time-out bounds, and tick limits that mean whole ticks. Every clock here is the BIOS tick
// count of the platform, counted across the midnight roll-over.
#pragma once

#include <cstdint>

// How an Esc-able wait ended.
enum class WaitOutcome {
    kReady = 0,  // BSY clear
    kEsc = -1,   // the user pressed Esc
    kAbandoned = 1,  // the BSY time-out passed and the "Ожидание BSY" dialog gave the command up
};

// Polls while BSY is set, refreshing the register status line; Esc ends it, other keys are
// dropped. After the configured BSY time the "Ожидание BSY" dialog decides: wait on (for
// another BSY time), abandon, or leave the program. With no dialog installed the command is
// abandoned, so a drive that stays busy never hangs a scan.
WaitOutcome surfaceWaitNotBusyEsc();

// 0 once BSY is clear, 1 when the drive stayed busy for at least `ticks` whole BIOS ticks. A
// tick limit started at a random point of a tick would otherwise end up to a tick early (a
// limit of 1 could expire at once).
int waitNotBusyWholeTicks(uint32_t ticks);

// A tick count taken now, and how many ticks have passed since, across midnight (ticksSince).
class TickTimer {
  public:
    TickTimer();
    uint32_t elapsed() const;
    // At least `ticks` whole ticks have passed.
    bool passedWhole(uint32_t ticks) const { return elapsed() > ticks; }

  private:
    uint32_t start_;
};

// Whether the user has asked to stop: the keys waiting are read, Esc answers true, others are
// dropped.
bool escPressed();
