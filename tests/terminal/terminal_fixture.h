// The serial terminal's command code on the virtual PC, without a screen: the machine (its COM1
// is the drive console unless the profile says otherwise) runs a thousand times faster than the
// host, so character times and the ESC "=" wait pass quickly; the settings are at their
// defaults (COM1, 7200 baud).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/machine.h"
#include "sim/virtual_pc.h"
#include "support/program/program_state.h"
#include "support/program/virtual_pc_boot.h"
#include "terminal/ring_buffer.h"
#include "terminal/terminal_link_state.h"
#include "terminal/uart.h"

class TerminalMachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        pc_ = bootVirtualPc(profileText());
        ASSERT_TRUE(pc_);
        pc_->setTimeScale(1000.0);
    }
    void TearDown() override {
        stopTerminalLink();
        platform::setMachine(nullptr);
    }
    virtual std::string profileText() const { return {}; }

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
};
