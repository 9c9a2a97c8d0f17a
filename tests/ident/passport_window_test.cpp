// The live passport window on the virtual PC: what it shows, and how it behaves when the drive
// stops answering while it is open.
#include <gtest/gtest.h>

#include "app/temp_folder.h"
#include "ata/channel_select_dialog.h"
#include "ata/passport_window.h"
#include "services/config.h"
#include "tv/desktop.h"
#include "ui_fixture.h"
#include "support/program/virtual_pc_boot.h"

namespace {

// The view's interior starts at (7,2) of the screen: the window at (6,0) of the desktop, one
// row below the menu bar, and the view inside its frame.
constexpr int kViewX = 7, kViewY = 2;

struct PassportWindowTest : UiFixture {
    TempFolder folder;
    std::unique_ptr<sim::VirtualPc> pc;

    void SetUp() override {
        configRecord = defaultConfigRecord();
        configRecord.bsyTimeout = 1;
        UiFixture::SetUp();
    }
    void TearDown() override {
        UiFixture::TearDown();
        platform::setMachine(nullptr);
        pc.reset();
    }
    // Row `row` of the view: label and value.
    std::string viewRow(int row) { return screenText(kViewX, kViewY + row, 57); }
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

TEST_F(PassportWindowTest, ADriveThatStopsAnsweringShowsTheFailureLineWithoutADialog) {
    pc = bootVirtualPc(
        "[machine]\ncom1 none\n"
        "[channel primary]\nbase 1F0\ncontrol 3F6\n"
        "[channel secondary]\nbase 170\ncontrol 376\n"
        "[drive primary master]\nlatency none\nsectors 1000000\nmodel \"FIRST\"\n"
        "[drive secondary master]\nlatency none\nsectors 2000000\nfault busy command EC\n");
    useChannel(0x1F0, 0x3F6);
    showPassport();
    ASSERT_NE(viewRow(1).find("FIRST"), std::string::npos) << screenDump();
    // The channel changes under the open window: its redraw reads the busy drive.
    pc->setTimeScale(50.0);  // the BSY limit passes quickly
    int starved = 0;
    whenInputRunsOut([&] {
        ++starved;
        backend->injectKey(kbEsc);
    });
    ASSERT_TRUE(applyChannelChoice(1, 0));
    TProgram::deskTop->redraw();  // uncovering it again reads again, and fails again
    const std::string dump = screenDump();
    EXPECT_EQ(starved, 0) << dump;  // no dialog or message box waited for the user
    EXPECT_EQ(dump.find("Ожидание BSY"), std::string::npos) << dump;
    EXPECT_EQ(viewRow(2).rfind("   Ошибка чтения паспорта :(", 0), 0u) << dump;
    EXPECT_EQ(viewRow(1).find("FIRST"), std::string::npos) << dump;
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
