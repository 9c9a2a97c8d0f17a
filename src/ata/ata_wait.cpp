#include "ata/ata_wait.h"

#include "ata/bsy_wait_prompt.h"
#include "ata/channel.h"
#include "ata/status_refresh.h"
#include "platform/bios_clock.h"
#include "platform/pc.h"
#include "services/config.h"
#include "services/program_exit.h"

namespace {

constexpr int kEsc = 27;
constexpr uint32_t kTicksPerSecondForBsy = 17;

bool notBusy(uint8_t status) {
    return (status & ata_status::kBsy) == 0;
}
bool dataRequested(uint8_t status) {
    return (status & ata_status::kDrq) != 0;
}

using ReadyTest = bool (*)(uint8_t status);

int escBetweenCommands = 0;  // AtaEscBetweenCommands alive

int pollTicks(ReadyTest ready, uint32_t limit) {
    const uint32_t start = biosTicks();
    for (;;) {
        if (ticksSince(start) >= limit) {
            // One last look once the limit has passed: a poll held up past the limit (the host
            // busy elsewhere) still sees a drive that finished in time. A limit of 0 asks at
            // once, without looking.
            return limit != 0 && ready(inportb(channel.statusPort)) ? 0 : 1;
        }
        if (ready(inportb(channel.statusPort))) return 0;
        refreshRegisterStatus();
    }
}

int pollUntilEsc(ReadyTest ready) {
    while (!ready(inportb(channel.statusPort))) {
        if (kbhit() && getch() == kEsc) return -1;
        refreshRegisterStatus();
    }
    return 0;
}

enum class BoundedPoll { kReady, kTimeUp, kEsc };

// Polls until the drive is ready or the BSY limit has passed. Esc ends it within a tick,
// whatever the limit (the settings allow a limit of 18 hours), unless an AtaEscBetweenCommands
// keeps it for the job; keys typed ahead stay for the program. `lastStatus` is the last status
// read.
BoundedPoll pollBounded(ReadyTest ready, uint32_t limit, uint32_t& elapsed, uint8_t& lastStatus) {
    // The keyboard is asked on the first pass, then once a tick (and every kKeyPasses passes on
    // a clock that stands still), not on every status read: asking reads the terminal.
    constexpr unsigned kKeyPasses = 256;
    const uint32_t start = biosTicks();
    uint32_t keysAskedAt = UINT32_MAX;
    unsigned passes = 0;
    for (;;) {
        elapsed = ticksSince(start);
        if (elapsed >= limit) {
            // One last look, as in pollTicks: a poll held up past the limit still sees a drive
            // that finished in time. A limit of 0 asks at once.
            if (limit == 0) return BoundedPoll::kTimeUp;
            lastStatus = inportb(channel.statusPort);
            return ready(lastStatus) ? BoundedPoll::kReady : BoundedPoll::kTimeUp;
        }
        lastStatus = inportb(channel.statusPort);
        if (ready(lastStatus)) return BoundedPoll::kReady;
        if (escBetweenCommands == 0 && (elapsed != keysAskedAt || ++passes == kKeyPasses)) {
            keysAskedAt = elapsed;
            passes = 0;
            if (takeWaitingKey(kEsc)) return BoundedPoll::kEsc;
        }
        refreshRegisterStatus();
    }
}

// The wait every drive operation relies on: bounded by the BSY limit (or cut short by Esc),
// then up to the user.
int waitBounded(ReadyTest ready, DriveWaitFor waitedFor) {
    uint32_t elapsed = 0;
    uint8_t lastStatus = ata_status::kBsy;
    const BoundedPoll end = pollBounded(ready, ataBsyLimitTicks(), elapsed, lastStatus);
    if (end == BoundedPoll::kReady) return 1;
    // The dialog names what the drive has not done: a drive still busy has not got as far as
    // DRQ. After Esc it gives the time actually waited.
    if ((lastStatus & ata_status::kBsy) != 0) waitedFor = DriveWaitFor::kBsyClear;
    const unsigned seconds = end == BoundedPoll::kEsc
                                 ? static_cast<unsigned>(elapsed * 10 / 182)  // 18.2 ticks/s
                                 : static_cast<unsigned>(configRecord.bsyTimeout);
    switch (promptBsyWait(seconds, waitedFor)) {
        case BsyWaitChoice::kWaitOn:
            return pollUntilEsc(ready) == 0 ? 1 : 0;
        case BsyWaitChoice::kAbandon:
            return 0;
        case BsyWaitChoice::kEmergencyExit:
            emergencyExit();
    }
    return 0;
}

}  // namespace

AtaEscBetweenCommands::AtaEscBetweenCommands() {
    ++escBetweenCommands;
}

AtaEscBetweenCommands::~AtaEscBetweenCommands() {
    --escBetweenCommands;
}

uint32_t ticksSince(uint32_t start) {
    const uint32_t now = biosTicks();
    if (now >= start) return now - start;
    return now + platform::BiosClock::kTicksPerDay - start;
}

uint32_t ataBsyLimitTicks() {
    return static_cast<uint32_t>(configRecord.bsyTimeout) * kTicksPerSecondForBsy;
}

int ataWaitNotBusyEsc() {
    return pollUntilEsc(notBusy);
}

int ataWaitNotBusyTicks(uint32_t limit) {
    return pollTicks(notBusy, limit);
}

int ataWaitDrqTicks(uint32_t limit) {
    return pollTicks(dataRequested, limit);
}

int ataWaitNotBusy() {
    return waitBounded(notBusy, DriveWaitFor::kBsyClear);
}

int ataWaitDrq() {
    return waitBounded(dataRequested, DriveWaitFor::kDataRequest);
}
