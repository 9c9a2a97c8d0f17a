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

// The wait every drive operation relies on: bounded by the BSY limit, then up to the user.
int waitBounded(ReadyTest ready) {
    if (pollTicks(ready, ataBsyLimitTicks()) == 0) return 1;
    switch (promptBsyWait(configRecord.bsyTimeout)) {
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

int ataWaitNotBusy() {
    return waitBounded(notBusy);
}

int ataWaitDrq() {
    return waitBounded(dataRequested);
}
