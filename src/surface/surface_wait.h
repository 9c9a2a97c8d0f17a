// What the surface tests share about time and keys: tick limits that mean whole ticks, a tick
// timer, and the user's Esc between commands. Every clock here is the BIOS tick count of the
// platform, counted across the midnight roll-over. The Esc-able wait the tests give a drive
// command is the handle's waitNotBusyAskingEachWindow.
#pragma once

#include <cstdint>

#include "ata/key_poll_gate.h"

class DriveHandle;
enum class WaitResult;

// kReady once BSY is clear, kTimedOut when the drive stayed busy for at least `ticks` whole
// BIOS ticks. A tick limit started at a random point of a tick would otherwise end up to a tick
// early (a limit of 1 could expire at once). No keyboard.
WaitResult waitNotBusyWholeTicks(DriveHandle& drive, uint32_t ticks);

// A tick count taken now, and how many ticks have passed since, across midnight (ticksSince):
// the BIOS tick count of the current machine, or of `drive`'s machine (a scan on a handle of
// its own times itself on its own machine's clock).
class TickTimer {
  public:
    TickTimer();
    explicit TickTimer(DriveHandle& drive);
    uint32_t elapsed() const;
    // At least `ticks` whole ticks have passed.
    bool passedWhole(uint32_t ticks) const { return elapsed() > ticks; }

  private:
    DriveHandle* drive_ = nullptr;  // nullptr: the current machine
    uint32_t start_;
};

// Whether the user has asked to stop: the keys waiting are read, Esc answers true, others are
// dropped.
bool escPressed();

// The user's Esc between the commands of a scan loop (a window's stopRequested): asked through a
// KeyPollGate on the BIOS tick count, so on the first call, then once a tick (and every
// KeyPollGate::kPasses calls while the count stands still). Esc is taken from among the waiting
// keys; the others stay for the program.
class ScanEsc {
  public:
    bool pressed();

  private:
    KeyPollGate gate_;
};
