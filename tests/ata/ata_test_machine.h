// A bare PC for the drive-access tests: the platform's own chips, a fast clock, and whatever
// device a test attaches to the ATA ports. It is the current machine while it lives.
// Ten times the host's speed keeps the waits that must time out short (a one-second BSY limit
// is 0.1 s), while the default ten-second limit still gives a wait that must succeed a whole
// second of host time, which no busy host takes for a few status reads.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/machine.h"
#include "support/manual_clock.h"

class AtaTestMachine final : public platform::Machine {
  public:
    explicit AtaTestMachine(double speedup = 10.0)
        : AtaTestMachine(std::make_unique<platform::ScaledClock>(speedup)) {}
    // On a clock of the test's (support/manual_clock.h), which it keeps.
    explicit AtaTestMachine(std::unique_ptr<platform::Clock> clock)
        : platform::Machine(std::move(clock)) {
        platform::setMachine(this);
    }
    // On a manual clock that moves with the program's readings and rests: for a test whose
    // point is the order of events (a wait that runs out, a dialog after a time-out), which a
    // busy host must not change.
    struct OnManualClock {};
    explicit AtaTestMachine(OnManualClock) : AtaTestMachine(ManualClock::onReadings()) {}
    ~AtaTestMachine() override { platform::setMachine(nullptr); }

    const char* name() const override { return "test"; }
    uint64_t readTsc() override { return clock().nowNs(); }
    std::string openAtaChannel(uint16_t, uint16_t) override { return {}; }
};
