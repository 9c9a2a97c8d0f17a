// The pass-through machine (--device) on a real translation layer: the static MORV in the QEMU
// guest drives the SATA disk on QEMU's AHCI controller through /dev/sda (libata's ATA
// PASS-THROUGH), and what it shows equals what the PIIX channel shows of a disk with the same
// identity and the same image bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qemu/guest_screen.h"
#include "qemu/qemu_guest.h"

namespace {

constexpr char kSataDevice[] = "--device=/dev/sda f";
constexpr char kPiixDirect[] = "--direct f";
constexpr char kPrimaryMaster[] = " 1f0h M";
// With --device the status line names the disk (its channel ports lead nowhere else), in the
// field a port and its device letter fill: " 1f0h M" and " sda M " are as wide.
constexpr char kSataDisk[] = " sda M ";

// The passport's lines that come from IDENTIFY. "Установленный режим DMA" is left out: the
// PIIX disk's selected mode is the one the kernel's driver set when the IDENTIFY test let it
// read the disk.
const std::vector<std::string> kPassportLabels = {
    "Модель:",
    "Версия микропрограммы:",
    "Серийный #:",
    "Всего секторов в CHS:",
    "Текущие параметры CHS:",
    "Всего секторов в LBA:",
    "Всего секторов в LBA-48:",
    "Предел LBA:",
    "Адресация LBA48:",
    "Уровень шума:",
    "Парольная защита:",
    "Поддерживаемый старндарт:",
    "Предельные режимы обмена:",
};

class SataPassThrough : public ::testing::Test {
  protected:
    void SetUp() override { MORV_NEED_QEMU_GUEST(guest_); }

    // The passport (Alt-P) as MORV shows it with `arguments`, once its last row, `lastLabel`,
    // is there.
    std::string passport(const std::string& arguments, const std::string& channelShown,
                         const std::string& lastLabel) {
        GuestMorv morv(*guest_, arguments, channelShown);
        if (!morv.up()) return "not up:\n" + morv.pane().capture();
        morv.pane().sendKey("M-p");
        if (!morv.pane().waitForText(lastLabel)) return morv.pane().capture();
        const std::string screen = morv.pane().capture();
        morv.pane().sendKey("Escape");
        EXPECT_EQ(morv.quit(), 0) << morv.pane().capture();
        return screen;
    }

    // The SMART attribute table ("Атрибуты..."): its rows, from the heading to the map revision.
    std::string smartAttributes(const std::string& arguments, const std::string& channelShown) {
        GuestMorv morv(*guest_, arguments, channelShown);
        if (!morv.up()) return "not up:\n" + morv.pane().capture();
        morv.pane().sendKey("M-s");
        if (!morv.pane().waitForText("Атрибуты...")) return morv.pane().capture();
        morv.pane().sendKeys({"Down", "Down", "Down", "Enter"});
        if (!morv.pane().waitForText("Версия карты атрибутов")) return morv.pane().capture();
        const std::string screen = morv.pane().capture();
        morv.pane().sendKey("Escape");
        EXPECT_EQ(morv.quit(), 0) << morv.pane().capture();
        const size_t from = screen.find("ID       Описание");
        const size_t to = screen.find("Версия карты атрибутов");
        if (from == std::string::npos || to == std::string::npos) return screen;
        return screen.substr(from, to - from + std::string("Версия карты атрибутов - 0000").size());
    }

    QemuGuest* guest_ = nullptr;
};

TEST_F(SataPassThrough, PassportEqualsThePiixChannelsForTheSameIdentity) {
    const std::string sata = passport(kSataDevice, kSataDisk, "Тип контроллера:");
    const std::string piix = passport(kPiixDirect, kPrimaryMaster, "Текущий режим контроллера");
    EXPECT_EQ(fieldValue(sata, "Модель:"), kGuestDisk.model) << sata;
    EXPECT_EQ(fieldValue(sata, "Серийный #:"), kGuestDisk.serial) << sata;
    EXPECT_EQ(fieldValue(sata, "Всего секторов в LBA-48:")
                  .rfind(std::to_string(kGuestDisk.sectors) + "  (", 0),
              0u)
        << sata;
    for (const std::string& label : kPassportLabels) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(fieldValue(sata, label).empty()) << sata;
        EXPECT_EQ(fieldValue(sata, label), fieldValue(piix, label)) << sata << "\n" << piix;
    }
    // The controller rows: the SATA disk is behind QEMU's ICH9 AHCI function, whatever the
    // PIIX3 beside it is timed for.
    EXPECT_EQ(fieldValue(sata, "Контроллер диска:"), "Intel Corp.") << sata;
    EXPECT_EQ(fieldValue(sata, "Тип контроллера:").rfind("SATA AHCI 8086:2922 ", 0), 0u) << sata;
    EXPECT_EQ(sata.find("Встроенный IDE-контроллер"), std::string::npos) << sata;
    EXPECT_EQ(sata.find("Текущий режим контроллера"), std::string::npos) << sata;
    EXPECT_EQ(fieldValue(piix, "Встроенный IDE-контроллер:"), "Intel PIIX3 - 82371SB") << piix;
}

// The disk is real: the register window's title and the About box say so, as with --direct.
TEST_F(SataPassThrough, TheScreensThatNameTheMachineSayReal) {
    GuestMorv morv(*guest_, kSataDevice, kSataDisk);
    ASSERT_TRUE(morv.up()) << morv.pane().capture();
    TmuxSession& pane = morv.pane();
    openRegisterWindow(pane);
    EXPECT_TRUE(pane.shows("Регистры винта - реальный ПК")) << pane.capture();
    EXPECT_EQ(morv.quit(), 0) << pane.capture();
}

TEST_F(SataPassThrough, SectorEditorReadsAndWritesTheSataImage) {
    GuestMorv morv(*guest_, kSataDevice, kSataDisk);
    ASSERT_TRUE(morv.up()) << morv.pane().capture();
    expectSectorEditorRoundTrip(
        morv.pane(), 1005,
        [this](uint64_t offset, size_t count) { return guest_->sataImageBytes(offset, count); },
        "0ff0");
    EXPECT_EQ(morv.quit(), 0) << morv.pane().capture();
}

TEST_F(SataPassThrough, SmartAttributesEqualThePiixChannels) {
    const std::string sata = smartAttributes(kSataDevice, kSataDisk);
    const std::string piix = smartAttributes(kPiixDirect, kPrimaryMaster);
    EXPECT_NE(sata.find("Raw Read Error Rate"), std::string::npos) << sata;
    EXPECT_EQ(sata, piix);
}

// The guest's console is its first serial port, which COM1 names by default: Alt-M says so
// and opens no terminal, and the keys stay the program's (Alt-X still ends it).
TEST_F(SataPassThrough, TheConsoleIsNeverTakenAsCom1) {
    GuestMorv morv(*guest_, kSataDevice, kSataDisk);
    ASSERT_TRUE(morv.up()) << morv.pane().capture();
    TmuxSession& pane = morv.pane();
    pane.sendKey("M-m");
    ASSERT_TRUE(pane.waitForText("COM1: /dev/ttyS0")) << pane.capture();
    EXPECT_TRUE(pane.shows("MORV;")) << pane.capture();
    pane.sendKey("Enter");
    ASSERT_TRUE(pane.waitForTextGone("COM1: /dev/ttyS0")) << pane.capture();
    EXPECT_FALSE(pane.shows("Терминал")) << pane.capture();
    EXPECT_EQ(morv.quit(), 0) << pane.capture();
}

// A command whose data phase the pass-through table does not know is not sent: the register
// window shows the abort and a message box says why; one QEMU aborts itself shows the drive's
// own error, as on the PIIX channel.
TEST_F(SataPassThrough, UnknownDataPhasesAreRefusedAndAbortsShowTheDrivesError) {
    GuestMorv morv(*guest_, kSataDevice, kSataDisk);
    ASSERT_TRUE(morv.up()) << morv.pane().capture();
    TmuxSession& pane = morv.pane();
    openRegisterWindow(pane);
    sendCommand(pane, "c4", "e0");  // READ MULTIPLE: its blocks are the drive's multiple count
    ASSERT_TRUE(pane.waitForText("не отправлена")) << pane.capture();
    EXPECT_TRUE(pane.shows("C4h")) << pane.capture();
    pane.sendKey("Enter");
    ASSERT_TRUE(pane.waitForTextGone("не отправлена")) << pane.capture();
    // "Прочитать": the refused command ended as an aborted one.
    EXPECT_TRUE(pane.waitFor([&](const std::string& screen) {
        if (wordAfter(screen, "1x7:") == "41" && wordAfter(screen, "1x1:") == "04") return true;
        readRegistersAgain(pane);
        return false;
    })) << pane.capture();
    expectAbortShown(pane, "f9");  // SET MAX ADDRESS
    EXPECT_EQ(morv.quit(), 0) << pane.capture();
}

}  // namespace
