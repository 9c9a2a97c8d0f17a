/*
 * Implements the surface tests' waits by polling the drive's status, the keyboard and the BIOS
 * tick count in turn.
 */
#include "surface/surface_wait.h"

#include "ata/ata_wait.h"
#include "ata/bsy_wait_prompt.h"
#include "ata/channel.h"
#include "ata/status_refresh.h"
#include "platform/pc.h"
#include "services/config.h"
#include "services/program_exit.h"

namespace {
constexpr int kEsc = 27;
}  // namespace

bool escPressed() {
    bool esc = false;
    // No early return on Esc: the buffer is emptied, so a second Esc cannot end a later wait.
    while (kbhit()) {
        if (getch() == kEsc) esc = true;
    }
    return esc;
}

WaitOutcome surfaceWaitNotBusyEsc() {
    for (;;) {
        // Read again after "wait on", whose continue restarts the outer loop, so the drive gets a
        // full new limit.
        const uint32_t start = biosTicks();
        const uint32_t limit = ataBsyLimitTicks();
        for (;;) {
            // The clock before the status: a poll delayed past the limit (the host busy
            // elsewhere) still sees a drive that finished in time.
            const bool late = ticksSince(start) >= limit;
            if ((inportb(channel.statusPort) & ata_status::kBsy) == 0) return WaitOutcome::kReady;
            if (kbhit() && getch() == kEsc) return WaitOutcome::kEsc;
            if (late) break;
            refreshRegisterStatus();
        }
        switch (promptBsyWait(configRecord.bsyTimeout)) {
            case BsyWaitChoice::kWaitOn:
                continue;
            case BsyWaitChoice::kAbandon:
                return WaitOutcome::kAbandoned;
            case BsyWaitChoice::kEmergencyExit:
                emergencyExit();
        }
    }
}

int waitNotBusyWholeTicks(uint32_t ticks) {
    // A limit of 1 waits for 2 tick changes: the first may come at once, the second is a whole
    // tick later.
    return ataWaitNotBusyTicks(ticks + 1);
}

TickTimer::TickTimer() : start_(biosTicks()) {}

uint32_t TickTimer::elapsed() const {
    return ticksSince(start_);
}
