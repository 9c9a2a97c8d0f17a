// Waiting for the program's current drive, in the return conventions the callers were written
// for (drive_handle.h has the waits themselves): busy polls of the status register. The waits that
// can last refresh the register status line on every poll, so the user sees BSY, DRQ and ERR
// change; a drive that stays busy past the configured time brings up the "Ожидание BSY" dialog.
#pragma once

#include <cstdint>

#include "ata/drive_handle.h"
#include "ata/wait_rules.h"  // the ticks and the BSY limit these waits use

// Polls while BSY is set: Esc (27) returns -1, other keys are read and dropped; 0 once BSY is
// clear. No time limit.
int ataWaitNotBusyEsc();

// 0 once BSY is clear, 1 when `limit` BIOS ticks have passed first. The time is tested before the
// drive, so a limit of 0 returns 1 without looking at it.
int ataWaitNotBusyTicks(uint32_t limit);
// The same for DRQ: 0 once the drive asks for or offers data, 1 when `limit` ticks passed first.
int ataWaitDrqTicks(uint32_t limit);

// 1 once BSY is clear; after the BSY limit, or at once when the user presses Esc while it
// waits, the "Ожидание BSY" dialog decides: wait on (until BSY clears: 1, or Esc: 0), abandon
// the command (0), or leave the program (exit code 8). Other keys typed meanwhile stay waiting.
int ataWaitNotBusy();

// 1 once the drive raises DRQ; bounded like ataWaitNotBusy, so a drive that never offers data
// gives 0 when the user abandons the wait. The dialog says whether the drive was still busy or
// ready without a data request.
int ataWaitDrq();

// While one lives, the bounded waits of `drive` (its waitOrAsk: ataWaitNotBusy, ataWaitDrq and
// the transfers built on them) leave Esc in the keyboard buffer instead of bringing up the
// "Ожидание BSY" dialog at once, and on an unattended handle leave the stop flag for later: a
// job whose commands must run to their end (a write, whose data phase cannot be cut short)
// reads the Esc or the stop between commands and stops there. The BSY time-out still asks.
// Each handle has its own, so a job on another thread leaves the program's waits as they are.
class AtaEscBetweenCommands {
  public:
    explicit AtaEscBetweenCommands(DriveHandle& drive);
    ~AtaEscBetweenCommands();
    AtaEscBetweenCommands(const AtaEscBetweenCommands&) = delete;
    AtaEscBetweenCommands& operator=(const AtaEscBetweenCommands&) = delete;

  private:
    DriveHandle& drive_;
};

// 1 when `limitMs` passed on the time-stamp stopwatch while BSY stayed set, 0 once BSY is clear;
// the time is tested first. No refresh of the register status line, no keyboard. Limits longer
// than the counter's 32-bit window run out too. The stopwatch is started anew once the first
// status read finds BSY set; a drive ready at that read is not timed (no clock is read) and the
// stopwatch stands at 0.
int ataWaitNotBusyMs(double limitMs);
// The same wait on `drive`: kReady or kTimedOut. It times the handle's stopwatch (on the current
// handle the program's one, tscStart), so another handle may wait on its own thread. Defined
// here: the verify passes wait so after every command.
inline WaitResult ataWaitNotBusyMs(DriveHandle& drive, double limitMs) {
    return drive.wait(DriveCondition::kNotBusy, WaitDeadline::ownStopwatchMs(limitMs),
                      EscStops::kNo);
}
