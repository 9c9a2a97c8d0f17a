// The drive erase: the temporary password, the erase, and the removal of the password whenever
// the erase does not end by itself.
#include <gtest/gtest.h>

#include "ata/ata_codes.h"
#include "ata/drive_handle.h"
#include "ata/scripted_keys.h"
#include "drivecfg/drivecfg_fixture.h"
#include "drivecfg/erase_password.h"
#include "drivecfg/fast_erase.h"
#include "drivecfg/fast_erase_window.h"
#include "drivecfg/window_fixture.h"
#include "platform/keyboard.h"
#include "services/job_time.h"
#include "sim/security_state.h"

namespace {

using sim::SecurityMode;

class FastErase : public DriveCfgTest {
  protected:
    SecuritySector eraseSector() {
        SecuritySector s;
        EXPECT_TRUE(buildSecuritySector(s, erasePasswordSetting(), PasswordKind::kUser));
        return s;
    }
    SecurityEraseWatch watch;
};

TEST_F(FastErase, ACompletedEraseLeavesNoPassword) {
    EXPECT_EQ(runFastErase(currentDrive(), eraseSector(), watch), FastEraseResult::kErased);
    EXPECT_EQ(commandsSent(),
              (std::vector<uint8_t>{ata_cmd::kSecuritySetPassword, ata_cmd::kSecurityErasePrepare,
                                    ata_cmd::kSecurityEraseUnit}));
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec1);
    EXPECT_EQ(reportTexts(), (std::vector<std::string>{"Стирание успешно завершено"}));
}

TEST_F(FastErase, EscRemovesTheTemporaryPassword) {
    ScriptedKeys keys;
    keys.press(27);
    EXPECT_EQ(runFastErase(currentDrive(), eraseSector(), watch), FastEraseResult::kRemoved);
    EXPECT_EQ(commandsSent().back(), ata_cmd::kSecurityDisablePassword);
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec1);
    EXPECT_EQ(reportTexts(), (std::vector<std::string>{"Стирание прервано"}));
    // Nothing locks the drive at the next power on.
    drive().powerOn();
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec1);
}

TEST_F(FastErase, ARefusedPasswordEndsBeforeTheErase) {
    drive().security().setUserPassword(sim::SecurityState::passwordFromText("owner"), false);
    drive().powerOn();  // locked: SET PASSWORD is refused
    ports_->clear();
    EXPECT_EQ(runFastErase(currentDrive(), eraseSector(), watch),
              FastEraseResult::kPasswordRefused);
    EXPECT_EQ(commandsSent(), (std::vector<uint8_t>{ata_cmd::kSecuritySetPassword}));
    EXPECT_EQ(reportTexts(), (std::vector<std::string>{"Винт отверг установку пароля"}));
}

TEST_F(FastErase, LeftWhenTheRemovalFails) {
    // A drive that locks itself again (a power cycle between the steps) refuses DISABLE PASSWORD.
    ScriptedKeys keys;
    keys.press(27);
    struct PowerCycleOnEsc : SecurityEraseWatch {
        sim::Drive* drive;
        void eraseEnded() override { drive->powerOn(); }
    } cycling;
    cycling.drive = &drive();
    EXPECT_EQ(runFastErase(currentDrive(), eraseSector(), cycling), FastEraseResult::kPasswordLeft);
    EXPECT_EQ(
        reportTexts(),
        (std::vector<std::string>{"Винт отверг команду снятия пароля - снимайте его вручную"}));
}

// ERASE UNIT that never starts its data phase: the wait for DRQ is abandoned after SET PASSWORD
// went through, and the password must not stay behind.
class FastEraseWithoutDrq : public FastErase {
    std::string profileText() const override {
        std::string text = DriveCfgTest::profileText();
        const std::string at = "erase-minutes 2\n";
        text.insert(text.find(at) + at.size(), "fault no-drq command F4\n");
        return text;
    }
};

TEST_F(FastEraseWithoutDrq, ARejectedEraseRemovesThePassword) {
    EXPECT_EQ(runFastErase(currentDrive(), eraseSector(), watch), FastEraseResult::kRemoved);
    EXPECT_EQ(reportTexts(), (std::vector<std::string>{"Винт отверг команду подготовки к стиранию",
                                                       "Стирание прервано"}));
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec1);
}

class FastEraseWindow : public DriveCfgWindowTest {};

// The erase window of "Быстрая запись" on the screen: its two lines and, some seconds into the
// two minutes the drive gives for the erase (word 89 = 1), the time gone and left; Esc then.
TEST_F(FastEraseWindow, ShowsTheTimeGoneAndLeftUntilEsc) {
    struct EscAfterSeconds final : platform::KeySource {
        EscAfterSeconds() { platform::setKeySource(this); }
        ~EscAfterSeconds() override { platform::setKeySource(nullptr); }
        bool keyWaiting() override {
            if (startMs == 0) startMs = jobClockMs();
            if (!esc && jobClockMs() - startMs >= 7500) {
                screen = screenText();
                esc = true;
            }
            return esc;
        }
        int readKey() override { return esc ? (esc = false, 27) : -1; }
        uint64_t startMs = 0;
        bool esc = false;
        std::string screen;
    } keys;
    bootOnManualClock();
    answer<TButton>({kbEnter}, "", 0);  // OK in the confirmation
    fastErase();
    EXPECT_NE(keys.screen.find("Идет запись секторов..."), std::string::npos) << keys.screen;
    EXPECT_NE(keys.screen.find("Hажмите ESC для выхода"), std::string::npos) << keys.screen;
    // The line last changed at the first tick past seven seconds, half a second before the
    // screen was taken: seven seconds gone, and the two minutes less a little over seven, cut to
    // whole seconds, left.
    unsigned elapsed = 0, left = 0;
    ASSERT_TRUE(jobTimesShown(keys.screen, elapsed, left)) << keys.screen;
    EXPECT_EQ(elapsed, 7u) << keys.screen;
    EXPECT_EQ(left, 112u) << keys.screen;
    EXPECT_EQ(reportTexts(), (std::vector<std::string>{"Стирание прервано"}));
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec1);
}

}  // namespace
