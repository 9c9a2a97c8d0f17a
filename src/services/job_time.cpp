#include "services/job_time.h"

#include <cstdint>
#include <cstdio>

#include "platform/machine.h"
#include "platform/tsc_gate.h"
#include "text/cp866.h"

uint64_t jobClockMs() {
    if (!platform::hasMachine()) return 0;
    return platform::machine().clock().nowNs() / 1000000;
}

bool JobTime::surelyBelow(uint64_t ms) {
    if (!platform::hasMachine()) return false;
    const platform::Clock& clock = platform::machine().clock();
    // elapsedMs() reaches `ms` when the clock reaches this many nanoseconds.
    const uint64_t atNs = (startMs_ + ms) * 1000000;
    // No counter value yet (its rate still being measured, or the moment come): asked again.
    if (ms != gateMs_ || tscUntil_ == 0 || clock.epoch() != gateEpoch_) {
        gateMs_ = ms;
        gateEpoch_ = clock.epoch();
        tscFrom_ = platform::TscGate::read();
        const uint64_t hostNs = clock.hostNsBefore(atNs);
        tscUntil_ = hostNs != 0 ? platform::TscGate::before(hostNs) : 0;
    }
    // A counter below the one the moment was worked out at has been reset (the host slept).
    const uint64_t tsc = platform::TscGate::read();
    return tsc >= tscFrom_ && tsc < tscUntil_;
}

std::string jobDurationText(uint64_t ms) {
    const uint64_t s = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02u:%02u", static_cast<unsigned long long>(s / 3600),
                  static_cast<unsigned>(s / 60 % 60), static_cast<unsigned>(s % 60));
    return text;
}

std::string jobTimeText(uint64_t elapsedMs, uint64_t done, uint64_t total, uint64_t bytesDone) {
    std::string line = toCp866("Прошло ") + jobDurationText(elapsedMs);
    if (total != 0 && done != 0 && done < total) {
        // done/elapsed stays the rate; long double keeps 48-bit counts times hours exact enough.
        const long double left = static_cast<long double>(elapsedMs) *
                                 static_cast<long double>(total - done) /
                                 static_cast<long double>(done);
        // A rate that barely started can extrapolate past what 64 bits of milliseconds hold.
        constexpr long double kLongest = static_cast<long double>(UINT64_MAX / 2);
        line += toCp866("  Осталось ") +
                jobDurationText(static_cast<uint64_t>(left < kLongest ? left : kLongest));
    } else if (total != 0 && done >= total) {
        line += toCp866("  Осталось ") + jobDurationText(0);
    }
    if (bytesDone != kNoSpeed && elapsedMs >= 100) {
        const double mbps =
            static_cast<double>(bytesDone) / 1e6 / (static_cast<double>(elapsedMs) / 1e3);
        char speed[24];
        std::snprintf(speed, sizeof speed, "  %.1f ", mbps < 99999.9 ? mbps : 99999.9);
        line += speed + toCp866("МБ/с");
    }
    if (line.size() > static_cast<size_t>(kJobTimeTextWidth)) line.resize(kJobTimeTextWidth);
    return line;
}
