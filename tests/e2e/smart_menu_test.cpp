// End to end on the virtual PC: the SMART menu shows the default drive's attributes, and a short
// captive self-test ends with its result and appears in the self-test log. The machine is the
// built-in one, with the default drive's short test made instant so that the test does not wait
// two minutes of drive time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sim/default_profile_text.h"
#include "support/tmux_session.h"

namespace {

std::string instantShortTestProfile() {
    std::string text = sim::defaultProfileText();
    const std::string anchor = "extended-test-minutes 95\n";
    const size_t at = text.find(anchor);
    if (at == std::string::npos) return {};
    text.insert(at + anchor.size(), "short-test-minutes 0\n");
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("morv-smart-e2e-" + std::to_string(getpid()) + ".profile"))
                                 .string();
    std::ofstream(path) << text;
    return path;
}

struct SmartEndToEnd : ::testing::Test {
    std::string profile = instantShortTestProfile();
    TmuxSession morv{std::string(MORV_BINARY) + " --sim=" + profile};
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
        ASSERT_FALSE(profile.empty());
        ASSERT_TRUE(morv.started());
        ASSERT_TRUE(morv.waitForText(" 170h M")) << morv.capture();
    }
    void TearDown() override { std::filesystem::remove(profile); }
    // Alt-S and the item `downs` below "Включить".
    void smartItem(int downs) {
        morv.sendKey("M-s");
        ASSERT_TRUE(morv.waitForText("Автосохранение...")) << morv.capture();
        for (int i = 0; i < downs; ++i) morv.sendKey("Down");
        morv.sendKey("Enter");
    }
};

TEST_F(SmartEndToEnd, AttributesOfTheDefaultDrive) {
    smartItem(3);  // "Атрибуты..."
    ASSERT_TRUE(morv.waitForText("SMART-атрибуты")) << morv.capture();
    EXPECT_TRUE(morv.waitForText(" ID       Описание               Флаги Значение Порог     RAW"))
        << morv.capture();
    EXPECT_TRUE(
        morv.waitForText(" 005  Reallocated Sector Count      33   100      36   00000000000c"))
        << morv.capture();
    EXPECT_TRUE(
        morv.waitForText(" 009  Power-On Hours Count          32    91       0   000000002238"))
        << morv.capture();
    EXPECT_TRUE(morv.waitForText("Версия карты атрибутов - 0010")) << morv.capture();
}

TEST_F(SmartEndToEnd, ShortSelfTestEndsAndIsInTheSelfTestLog) {
    smartItem(4);  // "Диагностика..."
    ASSERT_TRUE(morv.waitForText("Сокращенная")) << morv.capture();
    morv.sendKeys({"Tab", "Enter"});  // from "Отмена" round to "Сокращенная"
    // The short test reads the first hundredth of the drive and meets the bad sector 1234567.
    ASSERT_TRUE(morv.waitForText("Диагностика окончена")) << morv.capture();
    EXPECT_TRUE(morv.waitForText("Диагностика завершена с ошибкой")) << morv.capture();
    morv.sendKey("Enter");
    ASSERT_TRUE(morv.waitForTextGone("Диагностика окончена")) << morv.capture();

    smartItem(5);  // "Журнал тестов"
    ASSERT_TRUE(morv.waitForText("Журнал диагностики")) << morv.capture();
    // Three records came with the drive; the new one is the latest.
    EXPECT_TRUE(morv.waitForText("Запись # 4")) << morv.capture();
    EXPECT_TRUE(morv.waitForText("Режим теста: Captive, короткий")) << morv.capture();
    EXPECT_TRUE(morv.waitForText("LBA сбойного сектора: 1234567")) << morv.capture();
    morv.sendKey("Enter");
    EXPECT_TRUE(morv.waitForTextGone("Журнал диагностики")) << morv.capture();
}

}  // namespace
