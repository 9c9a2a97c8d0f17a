#include "ata/ata_wait.h"

#include "ata/drive_handle.h"
#include "ata/tsc_stopwatch.h"
#include "platform/bios_clock.h"
#include "platform/pc.h"
#include "services/config.h"

// The waits below keep the return conventions their callers were written for; each is one wait
// of the program's current handle.

namespace {
constexpr uint32_t kTicksPerSecondForBsy = 17;
int escBetweenCommands = 0;  // AtaEscBetweenCommands alive
}  // namespace

AtaEscBetweenCommands::AtaEscBetweenCommands() {
    ++escBetweenCommands;
}

AtaEscBetweenCommands::~AtaEscBetweenCommands() {
    --escBetweenCommands;
}

bool ataEscBetweenCommands() {
    return escBetweenCommands != 0;
}

uint32_t ticksBetween(uint32_t start, uint32_t now) {
    if (now >= start) return now - start;
    return now + platform::BiosClock::kTicksPerDay - start;
}

uint32_t ticksSince(uint32_t start) {
    return ticksBetween(start, biosTicks());
}

uint32_t ataBsyLimitTicks() {
    return static_cast<uint32_t>(configRecord.bsyTimeout) * kTicksPerSecondForBsy;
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

WaitResult ataWaitNotBusyMs(DriveHandle& drive, double limitMs) {
    return drive.wait(DriveCondition::kNotBusy, WaitDeadline::ownStopwatchMs(limitMs),
                      EscStops::kNo);
}

int ataWaitNotBusyMs(double limitMs) {
    return ataWaitNotBusyMs(currentDrive(), limitMs) == WaitResult::kReady ? 0 : 1;
}
