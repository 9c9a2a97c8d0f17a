// End to end on the virtual PC: the passport of the default channel's drive, a change of
// channel, the controller search reaching the drive behind the add-in card, the calculator.
#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace {

struct IdentityEndToEnd : ::testing::Test {
    TmuxSession morv{MORV_BINARY};
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
        ASSERT_TRUE(morv.started());
        // The register status line shows the channel once the program is up.
        ASSERT_TRUE(morv.waitForText(" 170h M")) << morv.capture();
    }
};

TEST_F(IdentityEndToEnd, AltPShowsTheDefaultChannelsDriveAndAltLChangesIt) {
    morv.sendKey("M-p");
    ASSERT_TRUE(morv.waitForText("Паспорт винта")) << morv.capture();
    EXPECT_TRUE(morv.waitForText("VPC HD500S SATA DISK")) << morv.capture();
    EXPECT_TRUE(morv.waitForText("976771055  (465.8 Gb)")) << morv.capture();
    EXPECT_TRUE(morv.waitForText("Intel ICH5 - 82801EB/ER")) << morv.capture();
    // Primary is one entry above the preselected Secondary.
    morv.sendKey("M-l");
    ASSERT_TRUE(morv.waitForText("Выбор порта")) << morv.capture();
    morv.sendKeys({"Up", "Enter"});
    EXPECT_TRUE(morv.waitForText(" 1f0h M")) << morv.capture();
    EXPECT_TRUE(morv.waitForText("VPC HD040A ATA-6 DISK")) << morv.capture();
    EXPECT_EQ(morv.capture().find("VPC HD500S"), std::string::npos) << morv.capture();
}

TEST_F(IdentityEndToEnd, TheSearchListsTheAddInControllerAndReachesItsDrive) {
    morv.sendKey("M-l");
    ASSERT_TRUE(morv.waitForText("Выбор порта")) << morv.capture();
    // Shift-Tab from the channel list is "Поиск внешних контроллеров"; Space presses it.
    morv.sendKeys({"BTab", "Space"});
    ASSERT_TRUE(morv.waitForText("SiliconImage Inc     0680    02   RAID   d000   d402"))
        << morv.capture();
    morv.sendKey("Enter");  // the first channel, focused
    ASSERT_TRUE(morv.waitForText("Внешний:    d000   d402")) << morv.capture();
    morv.sendKey("Enter");
    ASSERT_TRUE(morv.waitForText(" d000h")) << morv.capture();
    morv.sendKey("M-p");
    EXPECT_TRUE(morv.waitForText("VPC HD080S SATA DISK")) << morv.capture();
}

TEST_F(IdentityEndToEnd, CtrlF6Evaluates1f4h) {
    morv.sendKey("C-F6");
    ASSERT_TRUE(morv.waitForText("Калькулятор")) << morv.capture();
    morv.sendText("1f4h");
    EXPECT_TRUE(morv.waitForText("HEX:     1f4h")) << morv.capture();
    EXPECT_TRUE(morv.waitForText("DEC(s):  500")) << morv.capture();
    EXPECT_TRUE(morv.waitForText("DEC(u):  500")) << morv.capture();
}

}  // namespace
