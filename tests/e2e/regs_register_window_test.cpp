// The register window as a technician uses it, in the real binary under tmux on the virtual PC:
// IDENTIFY typed by hand with "Авто", its 512 bytes received into buffer 0 and saved to a file,
// the command kept in the command file and executed again after a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/machine.h"
#include "platform/pc.h"
#include "sim/virtual_pc.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

std::string fileContent(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// IDENTIFY DEVICE of the default machine's secondary master, read straight from the ports of a
// virtual PC of the same profile.
std::string identifyOfDefaultDrive() {
    std::string error;
    auto pc = sim::makeVirtualPc("", &error);
    if (!pc) return "no machine: " + error;
    platform::setMachine(pc.get());
    const uint16_t base = 0x170;
    outportb(base + 6, 0xA0);
    outportb(base + 7, 0xEC);
    while (inportb(base + 7) & 0x80) {
    }
    std::string data;
    for (int i = 0; i < 256; ++i) {
        const uint16_t word = inport(base);
        data += static_cast<char>(word & 0xFF);
        data += static_cast<char>(word >> 8);
    }
    platform::setMachine(nullptr);
    return data;
}

bool lengthShows(const std::string& screen, const std::string& number) {
    std::istringstream lines(screen);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("Размер буфера:") != std::string::npos &&
            line.find(" " + number + " ") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The status register as the read column's last row ("1x7:") shows it.
bool statusShows(const std::string& screen, const std::string& value) {
    std::istringstream lines(screen);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t label = line.find("1x7:");
        if (label == std::string::npos) continue;
        std::istringstream fields(line.substr(label + 4));
        std::string shown;
        fields >> shown;
        return shown == value;
    }
    return false;
}

class RegsEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(temp_.ok()); }
    // MORV started in the test's folder.
    TmuxSession::Options inTestFolder() const {
        TmuxSession::Options options;
        options.folder = folder_.string();
        return options;
    }
    void openRegisterWindow(TmuxSession& pane) {
        ASSERT_TRUE(pane.waitForText("Kонфигурация")) << pane.capture();
        pane.sendKey("F9");
        ASSERT_TRUE(pane.waitForText("Регистры винта")) << pane.capture();
    }
    // "Сохранить" of the buffer: F6, then the name into the file dialog.
    void saveBuffer(TmuxSession& pane, const std::string& name) {
        pane.sendKey("F6");
        ASSERT_TRUE(pane.waitForText("Запись буфера")) << pane.capture();
        pane.sendText(name);
        pane.sendKey("Enter");
        ASSERT_TRUE(pane.waitFor([&](const std::string&) { return fs::exists(folder_ / name); }))
            << pane.capture();
    }
    // "Прочитать" (L) until the drive offers its data (DRDY, DSC and DRQ: 58h), as a technician
    // looks before receiving: a command goes on after its keys, and "Получить" takes only what
    // the drive offers when it is pressed.
    void readUntilDataOffered(TmuxSession& pane) {
        ASSERT_TRUE(pane.waitFor([&](const std::string& screen) {
            if (statusShows(screen, "58")) return true;
            pane.sendKey("l");
            return false;
        })) << pane.capture();
    }
    void repeat(TmuxSession& pane, const std::string& key, int times) {
        for (int i = 0; i < times; ++i) pane.sendKey(key);
    }

    TempFolder temp_;
    const fs::path& folder_ = temp_.path();
};

TEST_F(RegsEndToEnd, IdentifyByHandIntoAFileThenSavedAndExecutedAgain) {
    const std::string identify = identifyOfDefaultDrive();
    ASSERT_EQ(identify.size(), 512u) << identify;
    {
        TmuxSession pane(MORV_BINARY, inTestFolder());
        openRegisterWindow(pane);
        // The focus is on "Послать"; Shift-Tab leads back to the command field, then
        // device/head.
        pane.sendKey("BTab");
        pane.sendText("ec");
        pane.sendKey("BTab");
        pane.sendText("a0");
        repeat(pane, "Tab", 4);  // command, "Послать", "Прочитать", "Авто"
        pane.sendKey("Space");
        ASSERT_TRUE(pane.waitForText("[X] Авто")) << pane.capture();
        pane.sendKey("g");  // send, wait for the drive, read back
        pane.sendKey("r");  // receive what IDENTIFY offers into buffer 0
        ASSERT_TRUE(pane.waitFor([](const std::string& s) { return lengthShows(s, "512"); }))
            << pane.capture();
        saveBuffer(pane, "ident.bin");
        ASSERT_TRUE(pane.waitFor(
            [&](const std::string&) { return fileContent(folder_ / "ident.bin").size() == 512; }));
        EXPECT_EQ(fileContent(folder_ / "ident.bin"), identify);

        // Back to "Послать", then Shift-Tab past the eight entry fields and the buttons on the
        // right to the description.
        repeat(pane, "BTab", 2);
        repeat(pane, "BTab", 12);
        pane.sendText("Identify");
        pane.sendKey("Tab");    // "Сохранить"
        pane.sendKey("Space");  // press it
        ASSERT_TRUE(pane.waitForText(" Identify")) << pane.capture();
        ASSERT_TRUE(pane.waitFor([&](const std::string&) {
            return fileContent(folder_ / "default.ini") ==
                   "Identify= 0000 0000 0000 0000 0000 0000 a0 ec\r\n";
        })) << fileContent(folder_ / "default.ini");
        pane.sendKey("M-x");
        ASSERT_TRUE(pane.waitForExit()) << pane.capture();
        EXPECT_EQ(pane.exitCode(), 0) << pane.capture();
    }
    {
        TmuxSession pane(MORV_BINARY, inTestFolder());
        openRegisterWindow(pane);
        ASSERT_TRUE(pane.waitForText(" Identify")) << pane.capture();
        repeat(pane, "BTab", 15);  // to the list of saved commands
        pane.sendKey("Tab");       // "Загрузить"
        pane.sendKey("Space");     // the entry into the fields
        pane.sendKey("x");         // and to the drive
        readUntilDataOffered(pane);
        pane.sendKey("r");
        ASSERT_TRUE(pane.waitFor([](const std::string& s) { return lengthShows(s, "512"); }))
            << pane.capture();
        saveBuffer(pane, "again.bin");
        ASSERT_TRUE(pane.waitFor(
            [&](const std::string&) { return fileContent(folder_ / "again.bin").size() == 512; }));
        EXPECT_EQ(fileContent(folder_ / "again.bin"), identify);
        pane.sendKey("M-x");
        ASSERT_TRUE(pane.waitForExit()) << pane.capture();
        EXPECT_EQ(pane.exitCode(), 0) << pane.capture();
    }
}

}  // namespace
