// The screens on a disk reached through the kernel (--device), with a stand-in for SG_IO: the
// machine is named real wherever a screen names it, the status line names the disk, and the
// passport's controller rows describe the adapter the disk is behind, not the PIIX3 IDE
// function that the PC's PCI bus also shows (as QEMU's does beside its AHCI controller).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/service_app_fixture.h"
#include "support/temp_folder.h"
#include "ata/drive_handle.h"
#include "ata/register_status_view.h"
#include "platform/host/pass_through_machine.h"
#include "services/commands.h"

namespace {

using platform::DriveAdapter;

constexpr int kStatusRow = 24;

// A disk that answers IDENTIFY DEVICE with its model and size, and every other command with a
// good end.
class IdentifyingTransport final : public platform::PassThroughTransport {
  public:
    platform::PassThroughReply passThrough(const platform::PassThroughCommand& command,
                                           std::vector<uint8_t>& data) override {
        if (command.taskFile.command == 0xEC) {
            std::fill(data.begin(), data.end(), 0);
            const std::string model = "QEMU HARDDISK                           ";
            for (size_t i = 0; i + 1 < model.size() && 54 + i + 1 < data.size(); i += 2) {
                data[54 + i] = static_cast<uint8_t>(model[i + 1]);  // words 27-46, high first
                data[54 + i + 1] = static_cast<uint8_t>(model[i]);
            }
            data[120] = 0x00;  // words 60-61: 100000h sectors
            data[122] = 0x10;
        }
        platform::PassThroughReply reply;
        reply.delivered = true;
        reply.registersReturned = true;
        reply.taskFile = command.taskFile;
        reply.taskFile.feature = 0;
        reply.taskFile.command = 0x50;
        return reply;
    }
};

class PassThroughScreensTest : public AppOnMachineTest {
  protected:
    void start(std::optional<DriveAdapter> adapter, const std::string& name = "sda") {
        // PCI bus 0 as sysfs shows it: a PIIX3 IDE function at 00:01.1 in PIO-0/1 timing.
        std::string config(256, '\0');
        const unsigned char piix[] = {0x86, 0x80, 0x10, 0x70};
        std::copy(piix, piix + 4, config.begin());
        config[0x09] = '\x80';
        config[0x0A] = 0x01;
        config[0x0B] = 0x01;
        config[0x41] = '\x80';
        config[0x43] = '\x80';
        const std::filesystem::path pci = std::filesystem::path(folder_.path()) / "pci";
        std::filesystem::create_directories(pci / "0000:00:01.1");
        std::ofstream(pci / "0000:00:01.1" / "config", std::ios::binary) << config;

        platform::HostOptions options;
        options.pciSysfsRoot = pci.string();
        options.com1Device = "/nonexistent/ttyMORV1";
        options.com2Device = "/nonexistent/ttyMORV2";
        platform::KernelDrive drive;
        drive.name = name;
        drive.adapter = adapter;
        machine_ = std::make_unique<platform::PassThroughMachine>(
            options, std::make_unique<IdentifyingTransport>(), drive);
        platform::setMachine(machine_.get());
        startApp();
        ASSERT_EQ(
            machine_->openAtaChannel(currentDrive().ports().base, currentDrive().ports().control),
            "");
        app_->redraw();
    }
    void TearDown() override { stop(); }
    // Ends the run of one case, so that the next one starts on a machine of its own.
    void stop() {
        if (!app_) return;
        AppOnMachineTest::TearDown();
        app_ = nullptr;
        platform::setMachine(nullptr);
        machine_.reset();
    }
    // The passport window's rows as shown, UTF-8.
    std::string passport() {
        command(cmPassport);
        std::string rows;
        for (int y = 1; y < 23; ++y) rows += text(y) + "\n";
        return rows;
    }

    TempFolder folder_{TempFolder::kCurrent};
    std::unique_ptr<platform::PassThroughMachine> machine_;
};

const DriveAdapter kAhci{DriveAdapter::Bus::kPci, 0x8086, 0x2922, 0x010601, "0000:00:1f.2", ""};

TEST_F(PassThroughScreensTest, EveryScreenThatNamesTheMachineSaysReal) {
    start(kAhci);
    answerNextWait({kbEnter});
    command(cmAbout);
    EXPECT_TRUE(screenShowed("Машина: реальный ПК"));
    EXPECT_FALSE(screenShowed("виртуальный"));
    command(cmRegisterWindow);
    EXPECT_EQ(desktopTitles(), std::vector<std::string>{"Регистры винта - реальный ПК"});
    EXPECT_EQ(unexpectedWaits_, 0);
}

// The status line names the disk instead of a legacy port the disk has nothing to do with.
TEST_F(PassThroughScreensTest, TheStatusLineNamesTheDisk) {
    struct Case {
        const char* name;
        uint8_t deviceBit;
        const char* shown;  // columns 0 to 9
    };
    const Case cases[] = {
        {"sda", 0x00, " sda M    "},
        {"sg12", 0x10, " sg12 S   "},
        {"sdaaa", 0x00, " sdaaa    "},    // no room for the M
        {"nvme0n1", 0x00, " nvme0n   "},  // cut where the blank columns begin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        start(kAhci, c.name);
        currentDrive().ports().deviceBit = c.deviceBit;
        app_->statusView->drawView();
        EXPECT_EQ(text(kStatusRow, 0, 10), c.shown);
        EXPECT_EQ(text(kStatusRow).find("170h"), std::string::npos);
    }
}

TEST_F(PassThroughScreensTest, ThePassportShowsTheAdapterOfTheDiskNeverThePiix) {
    struct Case {
        const char* name;
        std::optional<DriveAdapter> adapter;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"AHCI",
         kAhci,
         {"Контроллер диска:", "Intel Corp.", "Тип контроллера:", "SATA AHCI 8086:2922 00:1f.2"}},
        {"USB bridge",
         DriveAdapter{DriveAdapter::Bus::kUsb, 0x152d, 0x0578, 0, "2-1", "JMicron USB Bridge"},
         {"Контроллер диска:", "JMicron USB Bridge", "USB 152d:0578 2-1"}},
        {"no adapter in sysfs", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        start(c.adapter);
        const std::string rows = passport();
        ASSERT_NE(rows.find("QEMU HARDDISK"), std::string::npos) << rows;
        for (const std::string& text : c.shown)
            EXPECT_NE(rows.find(text), std::string::npos) << rows;
        if (c.shown.empty()) {
            EXPECT_EQ(rows.find("Контроллер"), std::string::npos) << rows;
        }
        EXPECT_EQ(rows.find("IDE-контроллер"), std::string::npos) << rows;
        EXPECT_EQ(rows.find("PIIX3"), std::string::npos) << rows;
        EXPECT_EQ(rows.find("PIO-0/1"), std::string::npos) << rows;
        EXPECT_EQ(rows.find("Текущий режим контроллера"), std::string::npos) << rows;
    }
}

}  // namespace
