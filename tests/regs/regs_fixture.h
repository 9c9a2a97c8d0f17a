// The application on a headless screen over a virtual PC whose primary channel holds a disk
// (master) and an ATAPI DVD unit (slave), in a folder of its own (morv.cfg and the command file
// are written there). Modal dialogs that come up while an operation runs are answered from a
// queue of replies; the screen of each is kept for the test to read.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/virtual_pc.h"
#include "support/program/port_recorder.h"
#include "support/temp_folder.h"
#include "tv/backends/headless_backend.h"

class TServiceApp;
class TRegisterWindow;

class RegsFixture : public ::testing::Test {
  protected:
    static constexpr uint16_t kBase = 0x1F0, kControl = 0x3F6;

    void SetUp() override;
    void TearDown() override;
    // The machine SetUp boots: regsProfile() unless a test needs another.
    virtual std::string profileText() const;

    // SetUp boots the machine of profileText() and starts the application and its exchange
    // buffer, with the channel on the primary master.
    void boot(const std::string& profileText);
    void startApp();
    // Opens the register window as F9 does.
    TRegisterWindow& openWindow();

    // A key or command handed to the application as one turn of its event loop (the status
    // line sees the key first), then every event that produced.
    void press(ushort keyCode);
    void type(const std::string& utf8);
    void command(ushort cmd);
    void pump();

    // What to do the next time a modal dialog waits for input; with no reply queued the dialog
    // gets Esc.
    void reply(std::function<void()> answer) { replies_.push_back(std::move(answer)); }
    void replyKeys(std::initializer_list<ushort> keys);
    void replyText(const std::string& utf8, bool thenEnter = true);
    // The screens of the modal dialogs met so far (UTF-8), one per wait for input.
    const std::vector<std::string>& modalScreens() const { return modalScreens_; }
    bool modalShowed(const std::string& utf8) const;

    std::string screenText(int x, int y, int count) const;
    std::string screenDump() const;

    sim::Drive& drive(int unit = 0);
    std::filesystem::path file(const std::string& name) const { return dir_.path() / name; }
    static std::string contentOf(const std::filesystem::path& p);
    static void writeFile(const std::filesystem::path& p, const std::string& bytes);

    // Issues a command straight through the ports and waits until the drive leaves BSY.
    void issue(uint8_t features, uint8_t count, uint8_t lbaLow, uint8_t lbaMid, uint8_t lbaHigh,
               uint8_t device, uint8_t command);
    void waitNotBusy();
    uint8_t status();

    TempFolder dir_;
    std::filesystem::path previousDir_;
    std::unique_ptr<sim::VirtualPc> pc_;
    tv::HeadlessBackend* backend_ = nullptr;
    TServiceApp* app_ = nullptr;
    std::unique_ptr<PortRecorder> ports_;

  private:
    void onStarved();

    std::deque<std::function<void()>> replies_;
    std::vector<std::string> modalScreens_;
};

// A disk on the primary master and a DVD unit on the primary slave, quick to answer.
std::string regsProfile(const std::string& diskExtra = "");
