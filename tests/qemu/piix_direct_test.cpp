// The host machine (--direct) on a real ATA implementation: the static MORV in a QEMU guest,
// on the primary channel of QEMU's PIIX IDE controller, checked as a technician would check it
// against what the host knows of the disk: its identity, its image's bytes, the controller on
// the PCI bus, IDENTIFY as the kernel's own driver reads it, and commands the disk aborts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "qemu/guest_screen.h"
#include "qemu/qemu_guest.h"

namespace {

constexpr char kPiixDirect[] = "--direct f";
constexpr char kPrimaryMaster[] = " 1f0h M";
constexpr uint64_t kSector = 512;

class PiixDirect : public ::testing::Test {
  protected:
    void SetUp() override { MORV_NEED_QEMU_GUEST(guest_); }

    QemuGuest* guest_ = nullptr;
};

TEST_F(PiixDirect, PassportShowsTheDisksIdentity) {
    GuestMorv morv(*guest_, kPiixDirect, kPrimaryMaster);
    ASSERT_TRUE(morv.up()) << morv.pane().capture();
    morv.pane().sendKey("M-p");
    ASSERT_TRUE(morv.pane().waitForText("Паспорт винта")) << morv.pane().capture();
    ASSERT_TRUE(morv.pane().waitForText("Текущий режим контроллера")) << morv.pane().capture();
    const std::string screen = morv.pane().capture();
    const std::string sectors = std::to_string(kGuestDisk.sectors);
    EXPECT_EQ(fieldValue(screen, "Модель:"), kGuestDisk.model) << screen;
    EXPECT_EQ(fieldValue(screen, "Серийный #:"), kGuestDisk.serial) << screen;
    EXPECT_EQ(fieldValue(screen, "Версия микропрограммы:"), kGuestDisk.firmware) << screen;
    EXPECT_EQ(fieldValue(screen, "Всего секторов в LBA:").rfind(sectors + "  (", 0), 0u) << screen;
    EXPECT_EQ(fieldValue(screen, "Всего секторов в LBA-48:").rfind(sectors + "  (", 0), 0u)
        << screen;
    // The controller, found through the PCI configuration space the kernel shows in sysfs.
    EXPECT_EQ(fieldValue(screen, "Встроенный IDE-контроллер:"), "Intel PIIX3 - 82371SB") << screen;
    morv.pane().sendKey("Escape");
    EXPECT_EQ(morv.quit(), 0) << morv.pane().capture();
}

TEST_F(PiixDirect, SectorEditorShowsTheImagesBytesAndWritesAChangeIntoIt) {
    GuestMorv morv(*guest_, kPiixDirect, kPrimaryMaster);
    ASSERT_TRUE(morv.up()) << morv.pane().capture();
    expectSectorEditorRoundTrip(
        morv.pane(), 1003,
        [this](uint64_t offset, size_t count) { return guest_->piixImageBytes(offset, count); },
        "5aa5c3");
    EXPECT_EQ(morv.quit(), 0) << morv.pane().capture();
}

TEST_F(PiixDirect, ControllerSearchListsThePiixIdeFunction) {
    GuestMorv morv(*guest_, kPiixDirect, kPrimaryMaster);
    ASSERT_TRUE(morv.up()) << morv.pane().capture();
    TmuxSession& pane = morv.pane();
    pane.sendKey("M-l");
    ASSERT_TRUE(pane.waitForText("Выбор порта")) << pane.capture();
    pane.sendKeys({"BTab", "Space"});  // "Поиск внешних контроллеров"
    ASSERT_TRUE(pane.waitForText("Поиск IDE-контроллеров")) << pane.capture();
    // QEMU's PIIX3 IDE function: vendor 8086h "Intel Corp.", device 7010h, class 01h/01h.
    ASSERT_TRUE(pane.waitForText("Intel Corp.          7010")) << pane.capture();
    const std::string screen = pane.capture();
    EXPECT_EQ(wordAfter(screen, "Intel Corp.          7010    00"), "IDE") << screen;
    EXPECT_EQ(morv.quit(), 0) << pane.capture();
}

TEST_F(PiixDirect, IdentifyReceivedInTheRegisterWindowIsWhatTheKernelsDriverReads) {
    // The kernel's reading first: ata_piix takes the controller, libata reads IDENTIFY, sets
    // the transfer mode it chose (QEMU's IDENTIFY shows the selection in words 63 and 88) and
    // shows the words it read back in sysfs; then the driver lets go of the channel, as the
    // README tells a technician to do, and /proc/ioports shows it free again.
    const std::string piix = "/sys/bus/pci/devices/0000:00:01.1";
    const std::optional<int> read = guest_->run(
        "insmod /lib/modules/ata_piix.ko; for i in $(seq 600); do "
        "ls -d " +
        piix +
        "/ata*/host*/target*/*/block >/dev/null 2>&1 && break; sleep 0.1; done; "
        "set -- " +
        piix +
        "/ata*; cat $1/link*/dev*.0/ata_device/*/id > /root/kernel-id.txt; "
        "r=$?; echo 0000:00:01.1 > /sys/bus/pci/drivers/ata_piix/unbind; "
        "! grep -q ata_piix /proc/ioports && [ $r = 0 ]");
    ASSERT_EQ(read, 0) << guest_->pane().capture();
    const std::optional<std::string> kernelText = guest_->fetch("/root/kernel-id.txt");
    ASSERT_TRUE(kernelText.has_value()) << guest_->pane().capture();
    std::string kernel;
    std::istringstream words(*kernelText);
    std::string word;
    while (words >> word) {
        const unsigned value = static_cast<unsigned>(std::stoul(word, nullptr, 16));
        kernel += static_cast<char>(value & 0xFF);
        kernel += static_cast<char>(value >> 8);
    }
    ASSERT_EQ(kernel.size(), kSector) << *kernelText;

    {
        GuestMorv morv(*guest_, kPiixDirect, kPrimaryMaster);
        ASSERT_TRUE(morv.up()) << morv.pane().capture();
        TmuxSession& pane = morv.pane();
        openRegisterWindow(pane);
        pane.sendKey("BTab");
        pane.sendText("ec");
        pane.sendKey("BTab");
        pane.sendText("a0");
        pane.sendKeys({"Tab", "Tab", "Tab", "Tab", "Space"});  // "Авто"
        ASSERT_TRUE(pane.waitForText("[X] Авто")) << pane.capture();
        pane.sendKey("g");  // send, wait for the drive, read back
        pane.sendKey("r");  // receive what IDENTIFY offers into buffer 0
        ASSERT_TRUE(pane.waitFor([](const std::string& screen) {
            return fieldValue(screen, "Размер буфера:").rfind("512 ", 0) == 0;
        })) << pane.capture();
        pane.sendKey("F6");
        ASSERT_TRUE(pane.waitForText("Запись буфера")) << pane.capture();
        pane.sendText("/root/ident.bin");
        pane.sendKey("Enter");
        ASSERT_TRUE(pane.waitForTextGone("Запись буфера")) << pane.capture();
        EXPECT_EQ(morv.quit(), 0) << pane.capture();
    }
    const std::optional<std::string> received = guest_->fetch("/root/ident.bin");
    ASSERT_TRUE(received.has_value()) << guest_->pane().capture();
    ASSERT_EQ(received->size(), kSector);
    EXPECT_EQ(identifyWords(*received), identifyWords(kernel));
}

// Commands outside QEMU's command table end with ERR and ABRT: the register window must show
// the drive's status and error, never a completion.
TEST_F(PiixDirect, CommandsTheDiskAbortsShowItsErrorInTheRegisterWindow) {
    struct Case {
        const char* what;
        const char* command;
    };
    const Case cases[] = {
        {"SET MAX ADDRESS", "f9"},           {"SET MAX ADDRESS EXT", "37"},
        {"SECURITY SET PASSWORD", "f1"},     {"SECURITY ERASE PREPARE", "f3"},
        {"SECURITY DISABLE PASSWORD", "f6"},
    };
    GuestMorv morv(*guest_, kPiixDirect, kPrimaryMaster);
    ASSERT_TRUE(morv.up()) << morv.pane().capture();
    TmuxSession& pane = morv.pane();
    openRegisterWindow(pane);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectAbortShown(pane, c.command);
    }
    EXPECT_EQ(morv.quit(), 0) << pane.capture();
}

}  // namespace
