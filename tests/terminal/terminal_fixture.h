// The serial terminal's command code on the virtual PC, without a screen: the machine (its COM1
// is the drive console unless the profile says otherwise) runs a thousand times faster than the
// host, so character times and the ESC "=" wait pass quickly; the settings are at their
// defaults (COM1, 7200 baud). A test whose point is when a wait runs out boots it again on a
// manual clock instead.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/pit.h"
#include "sim/virtual_pc.h"
#include "support/manual_clock.h"
#include "support/program/program_state.h"
#include "support/program/virtual_pc_boot.h"
#include "terminal/ring_buffer.h"
#include "terminal/terminal_link_state.h"
#include "terminal/uart.h"

class TerminalMachineTest : public ::testing::Test {
  protected:
    void SetUp() override { bootOn(nullptr); }
    // The machine again, on a clock that moves only with the readings, rests and sleeps of the
    // code under test (support/manual_clock.h): a wait for bytes then runs out after exactly
    // its machine time, however busy the host. Whatever the test made on the first machine
    // (an XMS block) is to be made again.
    void bootOnManualClock() {
        auto clock = std::make_unique<ManualClock>();
        clock->runOnReadings();
        clock_ = clock.get();
        bootOn(std::move(clock));
    }
    ManualClock& clock() { return *clock_; }
    // Machine time of one BIOS tick.
    static constexpr double kTickNs = 65536 * 1e9 / platform::Pit::kInputHz;
    // Lets machine time run, a millisecond at a time as the program's waits look, to just past
    // the next BIOS tick: a wait of n ticks from there takes n ticks' time, within a look.
    static void toTheNextTick() {
        const uint32_t ticks = biosTicks();
        while (biosTicks() == ticks) delay(1);
    }
    void TearDown() override {
        stopTerminalLink();
        platform::setMachine(nullptr);
    }
    virtual std::string profileText() const { return {}; }
    void bootOn(std::unique_ptr<platform::Clock> clock) {
        resetProgramState();
        pc_ = bootVirtualPc(profileText(), std::move(clock));
        ASSERT_TRUE(pc_);
        pc_->setTimeScale(1000.0);  // a scaled clock's; a manual one keeps its own pace
    }

    // Takes what the ring buffer receives until `text` has arrived; the bytes taken so far
    // when the (generous) deadline passes first.
    static std::string receiveUntil(RingBuffer& ring, const std::string& text) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            if (ring.count() > 0) {
                got += static_cast<char>(ring.get());
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return got;
    }
    static void sendText(const std::string& text) {
        for (char c : text) uartSend(static_cast<uint8_t>(c));
    }

    platform::Pic& pic() { return platform::machine().pic(); }
    platform::Uart16550& com(int n) {
        return n == 2 ? platform::machine().com2() : platform::machine().com1();
    }

    std::unique_ptr<sim::VirtualPc> pc_;
    ManualClock* clock_ = nullptr;  // the machine's, when booted on a manual clock
};
