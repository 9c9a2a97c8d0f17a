// End to end on the virtual PC: the sector editor (Alt-W) writes a change that a second opening
// reads back, and reports a write that the drive rejects after asking about the unread sector.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux_session.h"

namespace {

struct SectorEditorEndToEnd : ::testing::Test {
    TmuxSession morv{MORV_BINARY};
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
        ASSERT_TRUE(morv.started());
        ASSERT_TRUE(morv.waitForText(" 170h M")) << morv.capture();
    }
    void openSector(const std::string& lba) {
        morv.sendKey("M-w");
        ASSERT_TRUE(morv.waitForText("LBA сектора:")) << morv.capture();
        morv.sendText(lba);
        morv.sendKey("Enter");
    }
};

TEST_F(SectorEditorEndToEnd, ChangedBytesWrittenWithF2AreThereWhenReopened) {
    openSector("100");
    ASSERT_TRUE(morv.waitForText("* Сектор 00100  (00064h) *")) << morv.capture();
    ASSERT_TRUE(morv.waitForText("00000: 64 00 00 00")) << morv.capture();  // the LBA, as stored
    morv.sendText("abcd");
    ASSERT_TRUE(morv.waitForText("00000: ab cd 00 00")) << morv.capture();
    morv.sendKey("F2");
    ASSERT_TRUE(morv.waitForText("Записать изменения на диск?")) << morv.capture();
    morv.sendKey("Enter");  // "Да"
    ASSERT_TRUE(morv.waitForText("F5-новый LBA")) << morv.capture();
    morv.sendKey("Escape");  // written: leaves without asking
    ASSERT_TRUE(morv.waitForTextGone("F5-новый LBA")) << morv.capture();

    openSector("64h");
    ASSERT_TRUE(morv.waitForText("* Сектор 00100  (00064h) *")) << morv.capture();
    EXPECT_TRUE(morv.waitForText("00000: ab cd 00 00")) << morv.capture();
}

TEST_F(SectorEditorEndToEnd, RejectedWriteShowsTheError) {
    // The first sector of the host protected area of the 500 GB drive: the drive refuses it.
    openSector("976771055");
    ASSERT_TRUE(morv.waitForText("Ошибка чтения сектора 976771055")) << morv.capture();
    morv.sendKey("Enter");
    ASSERT_TRUE(morv.waitForText("* Сектор 976771055")) << morv.capture();
    EXPECT_TRUE(morv.waitForText("не прочитан")) << morv.capture();
    morv.sendText("12");
    morv.sendKey("F2");
    ASSERT_TRUE(morv.waitForText("Сектор 976771055 (3a3857efh) не прочитан.")) << morv.capture();
    morv.sendKeys({"Tab", "Space"});  // "Да": the default is "Hет"
    EXPECT_TRUE(morv.waitForText("Ошибка записи сектора")) << morv.capture();
}

}  // namespace
