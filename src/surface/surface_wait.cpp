/*
 * Gives the surface tests their Esc checks and their waits and timers in BIOS ticks.
 */
#include "surface/surface_wait.h"

#include "ata/ata_wait.h"
#include "ata/drive_handle.h"
#include "platform/pc.h"

namespace {
constexpr int kEsc = 27;
}  // namespace

bool escPressed() {
    bool esc = false;
    // The loop goes on after an Esc, so the queue ends up empty.
    while (kbhit()) {
        if (getch() == kEsc) esc = true;
    }
    return esc;
}

bool ScanEsc::pressed() {
    // The gate comes first: until it is due, the keyboard is not touched.
    return gate_.due(biosTicks()) && takeWaitingKey(kEsc);
}

WaitResult waitNotBusyWholeTicks(DriveHandle& drive, uint32_t ticks) {
    return drive.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(ticks + 1), EscStops::kNo);
}

TickTimer::TickTimer() : start_(biosTicks()) {}

TickTimer::TickTimer(DriveHandle& drive) : drive_(&drive), start_(drive.ticksNow()) {}

uint32_t TickTimer::elapsed() const {
    // Both readings must come from the same clock.
    return drive_ ? ticksBetween(start_, drive_->ticksNow()) : ticksSince(start_);
}
