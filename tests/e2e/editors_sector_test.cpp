// End to end on the virtual PC: the sector editor (Alt-W) writes a change that a second opening
// reads back, and reports a write that the drive rejects.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ident_tmux.h"

namespace {

struct SectorEditorEndToEnd : ::testing::Test {
    IdentTmux morv;
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
        ASSERT_TRUE(morv.started());
        ASSERT_TRUE(morv.waitFor(" 170h M")) << morv.screen();
    }
    // Polls until the screen no longer shows `utf8`.
    bool gone(const std::string& utf8) {
        for (int i = 0; i < 100; ++i) {
            if (morv.screen().find(utf8) == std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void openSector(const std::string& lba) {
        morv.keys("M-w");
        ASSERT_TRUE(morv.waitFor("LBA сектора:")) << morv.screen();
        morv.text(lba);
        morv.keys("Enter");
    }
};

TEST_F(SectorEditorEndToEnd, ChangedBytesWrittenWithF2AreThereWhenReopened) {
    openSector("100");
    ASSERT_TRUE(morv.waitFor("* Сектор 00100  (00064h) *")) << morv.screen();
    ASSERT_TRUE(morv.waitFor("00000: 64 00 00 00")) << morv.screen();  // the LBA, as stored
    morv.text("abcd");
    ASSERT_TRUE(morv.waitFor("00000: ab cd 00 00")) << morv.screen();
    morv.keys("F2");
    ASSERT_TRUE(morv.waitFor("Записать изменения на диск?")) << morv.screen();
    morv.keys("Enter");  // "Да"
    ASSERT_TRUE(morv.waitFor("F5-новый LBA")) << morv.screen();
    morv.keys("Escape");  // written: leaves without asking
    ASSERT_TRUE(gone("F5-новый LBA")) << morv.screen();

    openSector("64h");
    ASSERT_TRUE(morv.waitFor("* Сектор 00100  (00064h) *")) << morv.screen();
    EXPECT_TRUE(morv.waitFor("00000: ab cd 00 00")) << morv.screen();
}

TEST_F(SectorEditorEndToEnd, RejectedWriteShowsTheError) {
    // The first sector of the host protected area of the 500 GB drive: the drive refuses it.
    openSector("976771055");
    ASSERT_TRUE(morv.waitFor("Ошибка чтения сектора 976771055")) << morv.screen();
    morv.keys("Enter");
    ASSERT_TRUE(morv.waitFor("* Сектор 976771055")) << morv.screen();
    morv.text("12");
    morv.keys("F2");
    ASSERT_TRUE(morv.waitFor("Записать изменения на диск?")) << morv.screen();
    morv.keys("Enter");
    EXPECT_TRUE(morv.waitFor("Ошибка записи сектора")) << morv.screen();
}

}  // namespace
