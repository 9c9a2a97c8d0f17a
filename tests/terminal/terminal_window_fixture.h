// The application object on the virtual PC with a headless screen, for the terminal's window,
// its dialogs and the port indicator. COM1 is the drive console; the machine runs a thousand
// times faster than the host, so its answers arrive at once.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/service_app_fixture.h"
#include "platform/serial_line.h"
#include "services/commands.h"
#include "services/terminal_link.h"
#include "sim/virtual_pc.h"
#include "support/program/virtual_pc_boot.h"
#include "support/temp_folder.h"
#include "terminal/com_indicator_view.h"
#include "terminal/ring_buffer.h"
#include "terminal/terminal_link_state.h"
#include "terminal/terminal_view.h"
#include "terminal/terminal_window.h"

// A serial line that cannot be used, as the host PC finds a device missing or finds it to be
// the program's own terminal: it says why, and carries nothing.
class UnusableLine final : public platform::SerialLine {
  public:
    explicit UnusableLine(std::string why) : why_(std::move(why)) {}
    void transmit(uint8_t) override { ++transmitted; }
    void setSpeed(uint32_t) override {}
    void connect(platform::Uart16550*) override {}
    std::string unusableReason() override { return why_; }
    int transmitted = 0;

  private:
    std::string why_;
};

class TerminalWindowTest : public AppOnMachineTest {
  protected:
    void SetUp() override {
        pc_ = bootVirtualPc();
        ASSERT_TRUE(pc_);
        pc_->setTimeScale(1000.0);
        startApp();
    }
    void TearDown() override {
        closeTerminalIfOpen();
        AppOnMachineTest::TearDown();
        platform::setMachine(nullptr);
    }

    void openTheTerminal() {
        command(cmTerminal);
        ASSERT_NE(terminalView, nullptr);
    }
    // Keys as the event loop hands them to the application.
    void press(ushort keyCode) {
        TEvent e{};
        e.what = evKeyDown;
        e.keyDown.keyCode = keyCode;
        app_->handleEvent(e);
    }
    void typeText(const char* text) {
        for (const char* c = text; *c; ++c) {
            TEvent e{};
            e.what = evKeyDown;
            e.keyDown.charScan.charCode = static_cast<uchar>(*c);
            app_->handleEvent(e);
        }
    }
    // Runs the application's idle processing until `done` holds (false when a generous
    // deadline passes first).
    bool idleUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            app_->idle();
            if (!terminalInputPending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Hands every byte waiting in the ring buffer to the view, one per idle call.
    void drain() {
        while (terminalInputPending()) app_->idle();
    }
    // Bytes as if the far end had sent them, then shown.
    void receive(const std::string& bytes) {
        for (char c : bytes) terminalRing()->put(static_cast<uint8_t>(c));
        drain();
    }
    // A row of the terminal's screen as shown (the 78 columns inside the frame), UTF-8.
    static std::string terminalRow(int row) { return text(row + 2, 1, 78); }
    static std::string indicator() { return text(0, 62, 18); }
    bool terminalShows(const std::string& utf8) const {
        for (int row = 0; row <= 20; ++row) {
            if (terminalRow(row).find(utf8) != std::string::npos) return true;
        }
        return false;
    }

    TempFolder folder_{TempFolder::kCurrent};
    std::unique_ptr<sim::VirtualPc> pc_;
};
