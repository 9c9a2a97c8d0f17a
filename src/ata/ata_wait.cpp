/*
 * Adapts the handle's wait and waitOrAsk to plain integer results for callers that use the current
 * drive. The meaning of 0 differs: it is success for the Esc, tick and millisecond waits, but
 * failure for ataWaitNotBusy and ataWaitDrq, so one cannot replace another without changing the
 * caller's test.
 */
#include "ata/ata_wait.h"

#include "ata/drive_handle.h"

// The waits below keep the return conventions their callers were written for; each is one wait
// of the program's current handle.

AtaEscBetweenCommands::AtaEscBetweenCommands(DriveHandle& drive) : drive_(drive) {
    // A count instead of a flag lets guards on one handle nest: the inner one's end leaves the
    // outer in force. The handle must outlive the guard, which keeps a reference.
    ++drive_.escBetweenCommands_;
}

AtaEscBetweenCommands::~AtaEscBetweenCommands() {
    --drive_.escBetweenCommands_;
}

int ataWaitNotBusyEsc() {
    const WaitResult result =
        currentDrive().wait(DriveCondition::kNotBusy, WaitDeadline::none(), EscStops::kEachPoll);
    return result == WaitResult::kReady ? 0 : -1;
}

int ataWaitNotBusyTicks(uint32_t limit) {
    const WaitResult result =
        currentDrive().wait(DriveCondition::kNotBusy, WaitDeadline::ticks(limit), EscStops::kNo);
    return result == WaitResult::kReady ? 0 : 1;
}

int ataWaitDrqTicks(uint32_t limit) {
    const WaitResult result = currentDrive().wait(DriveCondition::kDataRequest,
                                                  WaitDeadline::ticks(limit), EscStops::kNo);
    return result == WaitResult::kReady ? 0 : 1;
}

int ataWaitNotBusy() {
    return currentDrive().waitOrAsk(DriveCondition::kNotBusy) == WaitResult::kReady ? 1 : 0;
}

int ataWaitDrq() {
    return currentDrive().waitOrAsk(DriveCondition::kDataRequest) == WaitResult::kReady ? 1 : 0;
}

int ataWaitNotBusyMs(double limitMs) {
    return ataWaitNotBusyMs(currentDrive(), limitMs) == WaitResult::kReady ? 0 : 1;
}
