// End to end on the virtual PC: the passport of the default channel's drive, a change of
// channel, the controller search reaching the drive behind the add-in card, the calculator.
#include <gtest/gtest.h>

#include "ident_tmux.h"

namespace {

struct IdentityEndToEnd : ::testing::Test {
    IdentTmux morv;
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
        ASSERT_TRUE(morv.started());
        // The register status line shows the channel once the program is up.
        ASSERT_TRUE(morv.waitFor(" 170h M")) << morv.screen();
    }
};

TEST_F(IdentityEndToEnd, AltPShowsTheDefaultChannelsDriveAndAltLChangesIt) {
    morv.keys("M-p");
    ASSERT_TRUE(morv.waitFor("Паспорт винта")) << morv.screen();
    EXPECT_TRUE(morv.waitFor("VPC HD500S SATA DISK")) << morv.screen();
    EXPECT_TRUE(morv.waitFor("976771055  (465.8 Gb)")) << morv.screen();
    EXPECT_TRUE(morv.waitFor("Intel ICH5 - 82801EB/ER")) << morv.screen();
    // Primary is one entry above the preselected Secondary.
    morv.keys("M-l");
    ASSERT_TRUE(morv.waitFor("Выбор порта")) << morv.screen();
    morv.keys("Up Enter");
    EXPECT_TRUE(morv.waitFor(" 1f0h M")) << morv.screen();
    EXPECT_TRUE(morv.waitFor("VPC HD040A ATA-6 DISK")) << morv.screen();
    EXPECT_EQ(morv.screen().find("VPC HD500S"), std::string::npos) << morv.screen();
}

TEST_F(IdentityEndToEnd, TheSearchListsTheAddInControllerAndReachesItsDrive) {
    morv.keys("M-l");
    ASSERT_TRUE(morv.waitFor("Выбор порта")) << morv.screen();
    // Shift-Tab from the channel list is "Поиск внешних контроллеров"; Space presses it.
    morv.keys("BTab Space");
    ASSERT_TRUE(morv.waitFor("SiliconImage Inc     0680    02   RAID   d000   d402"))
        << morv.screen();
    morv.keys("Enter");  // the first channel, focused
    ASSERT_TRUE(morv.waitFor("Внешний:    d000   d402")) << morv.screen();
    morv.keys("Enter");
    ASSERT_TRUE(morv.waitFor(" d000h")) << morv.screen();
    morv.keys("M-p");
    EXPECT_TRUE(morv.waitFor("VPC HD080S SATA DISK")) << morv.screen();
}

TEST_F(IdentityEndToEnd, CtrlF6Evaluates1f4h) {
    morv.keys("C-F6");
    ASSERT_TRUE(morv.waitFor("Калькулятор")) << morv.screen();
    morv.text("1f4h");
    EXPECT_TRUE(morv.waitFor("HEX:     1f4h")) << morv.screen();
    EXPECT_TRUE(morv.waitFor("DEC(s):  500")) << morv.screen();
    EXPECT_TRUE(morv.waitFor("DEC(u):  500")) << morv.screen();
}

}  // namespace
