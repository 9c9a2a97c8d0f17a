// The live passport window on the virtual PC: what it shows, and how it behaves when the drive
// stops answering while it is open.
#include <gtest/gtest.h>

#include "ata/ata_registers.h"
#include "ata/ata_wait.h"
#include "ata/channel_select_dialog.h"
#include "ata/identify_read.h"
#include "ata/passport_window.h"
#include "platform/pc.h"
#include "services/config.h"
#include "support/manual_clock.h"
#include "support/program/virtual_pc_boot.h"
#include "support/temp_folder.h"
#include "tv/desktop.h"
#include "ui_fixture.h"

namespace {

// The view's interior starts at (7,2) of the screen: the window at (6,0) of the desktop, one
// row below the menu bar, and the view inside its frame.
constexpr int kViewX = 7, kViewY = 2;

// The primary master answers; the secondary master stays busy after its first IDENTIFY until a
// soft reset.
constexpr const char* kFirstHealthySecondBusy =
    "[machine]\ncom1 none\n"
    "[channel primary]\nbase 1F0\ncontrol 3F6\n"
    "[channel secondary]\nbase 170\ncontrol 376\n"
    "[drive primary master]\nlatency none\nsectors 1000000\nmodel \"FIRST\"\n"
    "[drive secondary master]\nlatency none\nsectors 2000000\nmodel \"SECOND\"\n"
    "fault busy command EC times 1\n";

struct PassportWindowTest : UiFixture {
    TempFolder folder{TempFolder::kCurrent};
    std::unique_ptr<sim::VirtualPc> pc;

    void SetUp() override {
        configRecord = defaultConfigRecord();
        configRecord.bsyTimeout = 10;
        UiFixture::SetUp();
    }
    void TearDown() override {
        UiFixture::TearDown();
        platform::setMachine(nullptr);
        pc.reset();
    }
    // The machine of `profile` on a clock that moves only with the program's readings and
    // rests (support/manual_clock.h): a wait on the busy drive runs out after exactly its
    // machine time, however slowly the host runs the test.
    void bootOnManualClock(const std::string& profile) {
        auto clock = std::make_unique<ManualClock>();
        clock->runOnReadings();
        pc = bootVirtualPc(profile, std::move(clock));
        ASSERT_TRUE(pc);
    }
    // Row `row` of the view: label and value.
    std::string viewRow(int row) { return screenText(kViewX, kViewY + row, 57); }
    bool showsBusy() { return viewRow(2).find("Винт занят") != std::string::npos; }
    // A key as the event loop hands it to the desktop: the focused window takes it.
    static void pressKey(ushort keyCode) {
        TEvent e{};
        e.what = evKeyDown;
        e.keyDown.keyCode = keyCode;
        TProgram::deskTop->handleEvent(e);
    }
    // A soft reset of the current drive, waited out.
    static void recoverDrive() {
        ataSoftReset(10);
        ASSERT_EQ(ataWaitNotBusyTicks(10 * 18), 0);
    }
};

TEST_F(PassportWindowTest, ShowsTheDriveOfTheCurrentChannel) {
    pc = bootVirtualPc();
    useChannel(0x170, 0x376);
    showPassport();
    const std::string dump = screenDump();
    EXPECT_NE(dump.find("Паспорт винта"), std::string::npos) << dump;
    struct Row {
        int row;
        const char* text;
    };
    const Row rows[] = {
        {1, " Модель:                    VPC HD500S SATA DISK"},
        {3, " Серийный #:                VPC5S0001D7734"},
        {8, " Всего секторов в LBA-48:   976771055  (465.8 Gb)"},
        {10, " Предел LBA:                включено"},
        {14, " Поддерживаемый старндарт:  ATA-8"},
        {18, " Встроенный IDE-контроллер: Intel ICH5 - 82801EB/ER"},
        {19, " Текущий режим контроллера: PIO-4"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(viewRow(r.row).substr(0, std::string(r.text).size()), r.text) << dump;
}

TEST_F(PassportWindowTest, ADriveThatStopsAnsweringShowsItIsBusyWithoutADialog) {
    bootOnManualClock(kFirstHealthySecondBusy);
    useChannel(0x1F0, 0x3F6);
    showPassport();
    ASSERT_NE(viewRow(1).find("FIRST"), std::string::npos) << screenDump();
    // The channel changes under the open window: its redraw reads the busy drive.
    int starved = 0;
    whenInputRunsOut([&] {
        ++starved;
        backend->injectKey(kbEsc);
    });
    const uint32_t before = biosTicks();
    ASSERT_TRUE(applyChannelChoice(1, 0));
    TProgram::deskTop->redraw();  // uncovering it again does not wait for the drive again
    const uint32_t waited = ticksSince(before);
    const std::string dump = screenDump();
    EXPECT_EQ(starved, 0) << dump;  // no dialog or message box waited for the user
    EXPECT_EQ(dump.find("Ожидание BSY"), std::string::npos) << dump;
    EXPECT_EQ(viewRow(2).rfind("   Винт занят, паспорт не прочитан :(", 0), 0u) << dump;
    EXPECT_EQ(viewRow(4).rfind("   Любая клавиша - прочитать снова", 0), 0u) << dump;
    EXPECT_EQ(viewRow(1).find("FIRST"), std::string::npos) << dump;
    // Not the BSY limit (10 s, 170 ticks) but one brief wait, the first redraw's: the second
    // did not wait again. A wait of whole ticks spans one more when it starts between two.
    EXPECT_LE(waited, kBriefWaitTicks + 1);
    EXPECT_GE(waited, kBriefWaitTicks);
}

// After the drive did not answer, redraws leave it alone; a key in the window, Alt-P (a new
// passport request) or another channel read it again.
TEST_F(PassportWindowTest, ABusyPassportIsReadAgainWhenTheUserAsks) {
    bootOnManualClock(kFirstHealthySecondBusy);
    useChannel(0x1F0, 0x3F6);
    showPassport();
    ASSERT_TRUE(applyChannelChoice(1, 0));
    ASSERT_TRUE(showsBusy()) << screenDump();
    // The drive recovers (a soft reset clears the busy fault), but a redraw does not look.
    recoverDrive();
    TProgram::deskTop->redraw();
    EXPECT_TRUE(showsBusy()) << screenDump();

    pressKey(kbSpace);
    EXPECT_NE(viewRow(1).find("SECOND"), std::string::npos) << screenDump();

    // Busy again (the fault comes back for the next IDENTIFY): a channel change reads again.
    sim::CommandFault busy;
    busy.opcode = 0xEC;
    busy.remaining = 1;
    pc->drive(0x170, 0)->faults().addCommand(busy);
    TProgram::deskTop->redraw();
    ASSERT_TRUE(showsBusy()) << screenDump();
    ASSERT_TRUE(applyChannelChoice(0, 0));
    EXPECT_NE(viewRow(1).find("FIRST"), std::string::npos) << screenDump();

    // Busy again, recovered unseen; a new passport request (Alt-P) opens a window over this one,
    // and when that goes, this one reads its drive again.
    pc->drive(0x1F0, 0)->faults().addCommand(busy);
    TProgram::deskTop->redraw();
    ASSERT_TRUE(showsBusy()) << screenDump();
    recoverDrive();
    auto* first = TProgram::deskTop->current;
    showPassport();
    ASSERT_NE(TProgram::deskTop->current, first);
    TObject::destroy(TProgram::deskTop->current);
    ASSERT_EQ(TProgram::deskTop->current, first);
    EXPECT_NE(viewRow(1).find("FIRST"), std::string::npos) << screenDump();
}

// A drive that answers IDENTIFY but not READ NATIVE MAX ADDRESS: the passport is shown, with
// the LBA limit row alone saying that it could not be read.
TEST_F(PassportWindowTest, AFailedNativeMaximumTouchesOnlyTheLbaLimitRow) {
    bootOnManualClock(
        "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
        "[drive primary master]\nlatency none\nsectors 1000000\nnative-sectors 1000100\n"
        "hpa yes\nmodel \"LIMITED\"\nfault busy command F8\n");
    useChannel(0x1F0, 0x3F6);
    showPassport();
    const std::string dump = screenDump();
    EXPECT_NE(viewRow(1).find("LIMITED"), std::string::npos) << dump;
    EXPECT_EQ(viewRow(9).rfind(" Предел LBA:                не прочитан", 0), 0u) << dump;
    EXPECT_EQ(viewRow(10).rfind(" Адресация LBA48:", 0), 0u) << dump;
}

TEST_F(PassportWindowTest, NoIdentifyMeansNoWindow) {
    pc = bootVirtualPc();
    useChannel(0x1F0, 0x3F6, 0x10);  // the ATAPI unit rejects IDENTIFY DEVICE
    bool told = false;
    whenInputRunsOut([&] {
        told = told || screenShows("Ошибка чтения паспорта");
        backend->injectKey(kbEnter);
    });
    showPassport();
    EXPECT_TRUE(told);
    EXPECT_FALSE(screenShows("Паспорт винта"));
}

}  // namespace
