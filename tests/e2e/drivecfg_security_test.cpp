// End to end on the virtual PC: a user password set in the security dialog, MORV restarted on
// the same virtual drive (whose non-volatile memory lives in its nv-state file), the drive found
// locked, and unlocked with the password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

constexpr char kProfile[] = R"([channel primary]
base 1F0
control 3F6
[drive primary master]
model "E2E SECURITY DISK"
serial "E2E-0001"
sectors 2000000
security yes
latency none
nv-state disk.nv
)";

struct SecurityEndToEnd : ::testing::Test {
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
        ASSERT_TRUE(temp_.ok());
        std::ofstream(folder_ / "pc.profile") << kProfile;
    }
    void TearDown() override { morv_.reset(); }

    void start() {
        morv_.reset();
        TmuxSession::Options options;
        options.folder = folder_.string();
        morv_ = std::make_unique<TmuxSession>(std::string(MORV_BINARY) + " --sim=pc.profile f",
                                              options);
        ASSERT_TRUE(morv_->started());
        ASSERT_TRUE(morv_->waitForText(" 1f0h M")) << morv_->capture();
    }
    void closeSecurity() {
        morv_->sendKey("Escape");
        ASSERT_TRUE(morv_->waitForTextGone("Управление парольной защитой")) << morv_->capture();
    }
    void quit() {
        morv_->sendKey("M-x");
        ASSERT_TRUE(morv_->waitForExit()) << morv_->capture();
    }
    // "Конфигурация" / "Парольная защита"; the first button has the focus.
    void openSecurity() {
        morv_->sendKey("M-k");
        ASSERT_TRUE(morv_->waitForText("Парольная защита")) << morv_->capture();
        morv_->sendKeys({"Down", "Down", "Enter"});
        ASSERT_TRUE(morv_->waitForText("Управление парольной защитой")) << morv_->capture();
    }
    // The password line is six controls after the first button.
    void typePassword(const std::string& text) {
        for (int i = 0; i < 6; ++i) morv_->sendKey("Tab");
        morv_->sendText(text);
        ASSERT_TRUE(morv_->waitForText(std::string(text.size(), '*'))) << morv_->capture();
    }
    void expectDone() {
        ASSERT_TRUE(morv_->waitForText("Команда выполнена успешно")) << morv_->capture();
        morv_->sendKey("Enter");
        ASSERT_TRUE(morv_->waitForTextGone("Команда выполнена успешно")) << morv_->capture();
    }

    TempFolder temp_;
    const fs::path& folder_ = temp_.path();
    std::unique_ptr<TmuxSession> morv_;
};

TEST_F(SecurityEndToEnd, APasswordSetLocksTheDriveAfterARestartAndUnlocksIt) {
    start();
    openSecurity();
    EXPECT_TRUE(morv_->waitForText(" парольная защита не включена")) << morv_->capture();
    typePassword("sesame");
    EXPECT_EQ(morv_->capture().find("sesame"), std::string::npos) << morv_->capture();
    morv_->sendKeys({"BTab", "BTab", "BTab", "BTab", "Enter"});  // "Установить пароль"
    ASSERT_TRUE(morv_->waitForText("Вы уверены?")) << morv_->capture();
    morv_->sendKey("M-o");
    expectDone();
    openSecurity();
    EXPECT_TRUE(morv_->waitForText(" пароль установлен, винт открыт")) << morv_->capture();
    EXPECT_TRUE(morv_->waitForText("Текущий уровень защиты: высокий")) << morv_->capture();
    closeSecurity();
    quit();

    start();
    openSecurity();
    EXPECT_TRUE(morv_->waitForText(" пароль установлен, винт закрыт")) << morv_->capture();
    typePassword("sesame");
    // Back to "Разблокировать винт": level, type, "Снять пароль", the two buttons, the first.
    morv_->sendKeys({"BTab", "BTab", "BTab", "BTab", "BTab", "BTab", "Enter"});
    expectDone();
    openSecurity();
    EXPECT_TRUE(morv_->waitForText(" пароль установлен, винт открыт")) << morv_->capture();
    closeSecurity();
    quit();
}

}  // namespace
