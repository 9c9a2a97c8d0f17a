#include "ata/wait_rules.h"

#include "platform/bios_clock.h"
#include "platform/pc.h"
#include "services/config.h"

namespace {
constexpr uint32_t kTicksPerSecondForBsy = 17;
}  // namespace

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
