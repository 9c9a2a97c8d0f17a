// Small stand-ins the platform tests share: a machine on a clock the test moves by hand, a
// device that records port accesses, and a second process.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/port_bus.h"
#include "support/manual_clock.h"

namespace platform_test {

// The shared models with nothing behind the ATA ports, on a hand-moved clock.
class TestMachine final : public platform::Machine {
  public:
    TestMachine() : TestMachine(std::make_unique<ManualClock>()) {}
    const char* name() const override { return "test"; }
    uint64_t readTsc() override { return clock().nowNs(); }
    std::string openAtaChannel(uint16_t, uint16_t) override { return ""; }
    ManualClock& manualClock() { return *manual_; }

  private:
    explicit TestMachine(std::unique_ptr<ManualClock> clock)
        : Machine(std::move(clock)), manual_(static_cast<ManualClock*>(&this->clock())) {}
    ManualClock* manual_;
};

// An 8-bit device that remembers every access and answers reads with the low byte of the port
// plus a per-port value written before.
class RecordingDevice : public platform::IoDevice {
  public:
    struct Access {
        bool write;
        uint16_t port;
        uint8_t value;
        bool operator==(const Access&) const = default;
    };
    uint8_t in8(uint16_t port) override {
        const uint8_t value = static_cast<uint8_t>(port + stored_[port]);
        log.push_back({false, port, value});
        return value;
    }
    void out8(uint16_t port, uint8_t value) override {
        stored_[port] = value;
        log.push_back({true, port, value});
    }
    std::vector<Access> log;

  private:
    uint8_t stored_[65536] = {};
};

// Waits (in real time) until `done` holds or a generous limit passes.
inline bool eventually(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Another program: `work` runs in a child process, which then keeps whatever it opened until
// the object goes (or finish()). ok() says whether `work` succeeded there.
class OtherProcess {
  public:
    explicit OtherProcess(const std::function<bool()>& work) {
        int ready[2], hold[2];
        if (pipe(ready) != 0) return;
        if (pipe(hold) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(hold[1]);
            const char done = work() ? 'y' : 'n';
            char ignored;
            if (write(ready[1], &done, 1) == 1) (void)!read(hold[0], &ignored, 1);
            _exit(0);
        }
        close(ready[1]);
        close(hold[0]);
        hold_ = hold[1];
        char done = 'n';
        ok_ = pid_ > 0 && read(ready[0], &done, 1) == 1 && done == 'y';
        close(ready[0]);
    }
    ~OtherProcess() { finish(); }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    bool ok() const { return ok_; }
    pid_t pid() const { return pid_; }
    // Lets the child end and waits for it: what it held is released.
    void finish() {
        if (hold_ >= 0) close(hold_);
        hold_ = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int hold_ = -1;
    bool ok_ = false;
};

}  // namespace platform_test
