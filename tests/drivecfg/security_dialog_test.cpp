// The security dialog on the headless screen: its state lines for the drive's word 128, and the
// actions as a user runs them.
#include <gtest/gtest.h>

#include <functional>

#include "ata/ata_codes.h"
#include "ata/ata_operations.h"
#include "ata/ata_registers.h"
#include "ata/ata_wait.h"
#include "ata/passport_window.h"
#include "drivecfg/confirm_dialog.h"
#include "drivecfg/security_commands.h"
#include "drivecfg/security_dialog.h"
#include "drivecfg/window_fixture.h"
#include "platform/keyboard.h"
#include "services/job_time.h"
#include "sim/security_state.h"

namespace {

using sim::SecurityMode;

class SecurityDialog : public DriveCfgWindowTest {};

TEST_F(SecurityDialog, ADriveWithoutPasswordShowsNoLevelLine) {
    // No answer is queued, so the fixture keeps the first screen and then sends Esc, which closes
    // the dialog.
    manageSecurity();
    ASSERT_GE(screens().size(), 1u);
    EXPECT_TRUE(shownAt(0, "Управление парольной защитой")) << screens()[0];
    EXPECT_EQ(at(0, 5, 15, 18), "Текущее состояние:");
    EXPECT_EQ(at(0, 24, 15, 29), " парольная защита не включена");
    EXPECT_FALSE(shownAt(0, "Текущий уровень защиты")) << screens()[0];
    EXPECT_TRUE(reports().empty());  // Esc: nothing done, nothing shown
}

TEST_F(SecurityDialog, ALockedDriveAtMaximumShowsItsLevel) {
    drive().security().setUserPassword(sim::SecurityState::passwordFromText("pw"), true);
    // The power cycle locks the drive; without it the state line would say that the drive is open.
    drive().powerOn();
    manageSecurity();
    ASSERT_GE(screens().size(), 1u);
    EXPECT_EQ(at(0, 24, 15, 31), " пароль установлен, винт закрыт");
    // The label starts at column 5 and is 24 characters long with its trailing blank, so the level
    // is expected at 5 + 24 = 29.
    EXPECT_EQ(at(0, 5, 16, 24), "Текущий уровень защиты: ");
    EXPECT_EQ(at(0, 29, 16, 12), "максимальный");
}

TEST_F(SecurityDialog, TheFirstButtonUnlocksWithTheTypedPasswordShownMasked) {
    drive().security().setUserPassword(sim::SecurityState::passwordFromText("pw"), false);
    drive().powerOn();
    // The password typed into its line, then the first button pressed.
    answer({}, "pw", 0);
    // Two answers instead of one: the first sends no keys, so the dialog waits again with the text
    // typed in. A screen is kept before its answer runs, so screen 0 is the untouched dialog and
    // screen 1 holds the masked password.
    answer<TButton>({kbEnter}, "", 0);
    manageSecurity();
    ASSERT_GE(screens().size(), 2u);
    EXPECT_TRUE(shownAt(1, "**")) << screens()[1];
    EXPECT_FALSE(shownAt(1, "pw")) << screens()[1];
    EXPECT_EQ(reportTexts(), (std::vector<std::string>{"Команда выполнена успешно"}));
    // Sec5, not Sec1: this button opens the drive but leaves the password set.
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec5);
}

TEST_F(SecurityDialog, TheConfirmationNamesTheDriveAndItsCancelSendsNothing) {
    answer({kbEsc});
    const ushort result = confirmOnCurrentDrive();
    ASSERT_EQ(screens().size(), 1u);
    EXPECT_TRUE(shownAt(0, "Вы уверены?"));
    EXPECT_TRUE(shownAt(0, "TEST DISK TWENTY-EIGHT, S/N SN28-0001")) << screens()[0];
    EXPECT_EQ(result, cmCancel);
    // The model and serial number in the question come from an IDENTIFY DEVICE, which is therefore
    // the one command expected even when the user cancels.
    EXPECT_EQ(commandsSent(), std::vector<uint8_t>{ata_cmd::kIdentifyDevice});
}

// The keyboard the erase wait polls once a tick: `onPoll` runs at each poll, and Esc is waiting
// once it returned true.
class PolledKeys final : public platform::KeySource {
  public:
    explicit PolledKeys(std::function<bool()> onPoll) : onPoll_(std::move(onPoll)) {
        platform::setKeySource(this);
    }
    ~PolledKeys() override { platform::setKeySource(nullptr); }
    bool keyWaiting() override { return esc_ || (esc_ = onPoll_()); }
    int readKey() override {
        if (!esc_) return -1;
        esc_ = false;
        return 27;
    }

  private:
    std::function<bool()> onPoll_;
    bool esc_ = false;
};

class SecurityErase : public SecurityDialog {
  protected:
    // A user password set (and the drive open), typed into the dialog; "Стирание данных", then
    // OK in the confirmation. On the manual clock: the erase's two minutes are the drive's,
    // whatever the host does before the test looks at the screen and the drive.
    void eraseFromTheDialog() {
        bootOnManualClock();
        drive().security().setUserPassword(sim::SecurityState::passwordFromText("pw"), false);
        answer({}, "pw", 0);
        answer<TButton>({kbEnter}, "", 1);
        answer<TButton>({kbEnter}, "", 0);
        manageSecurity();
    }
};

// The drive says the erase takes 2 minutes (word 89 = 1); Esc after some seconds of it.
TEST_F(SecurityErase, TheNoticeShowsTheTimeGoneAndLeftAndTheUnfinishedBoxTellsOfTheReset) {
    std::string notice;
    uint64_t startMs = 0;
    PolledKeys keys([&] {
        if (startMs == 0) startMs = jobClockMs();
        if (jobClockMs() - startMs < 5500) return false;
        notice = screenText();
        return true;
    });
    eraseFromTheDialog();
    EXPECT_NE(notice.find("Идет удаление данных..."), std::string::npos) << notice;
    // The line last changed at the first tick past five seconds, half a second before the
    // screen was taken: five seconds gone, and the two minutes less a little over five, cut to
    // whole seconds, left.
    unsigned elapsed = 0, left = 0;
    ASSERT_TRUE(jobTimesShown(notice, elapsed, left)) << notice;
    EXPECT_EQ(elapsed, 5u) << notice;
    EXPECT_EQ(left, 114u) << notice;
    EXPECT_EQ(reportTexts(),
              (std::vector<std::string>{"Стирание не завершено: винт еще занят. Программный сброс "
                                        "(Alt-R) прервет стирание, пароль останется"}));
    EXPECT_TRUE(drive().busy());
}

TEST_F(SecurityErase, AfterAnUnfinishedEraseTheDriveIsBusyNotMissingUntilTheSoftReset) {
    PolledKeys keys([] { return true; });  // Esc at once
    eraseFromTheDialog();
    ASSERT_TRUE(drive().busy());

    // Still erasing: the drive is busy, not missing, and the passport says so in its window.
    reports().clear();
    EXPECT_EQ(ataDrivePresence(), DrivePresence::kBusy);
    EXPECT_EQ(ataDrivePresent(), 0);
    EXPECT_EQ(reportTexts(), std::vector<std::string>{"Винт занят (BSY) и команд не принимает"});
    reports().clear();
    showPassport();
    TScreen::flush();
    const std::string screen = screenText();
    EXPECT_NE(screen.find("Паспорт винта"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Винт занят, паспорт не прочитан :("), std::string::npos) << screen;
    EXPECT_TRUE(reportTexts().empty());

    // The soft reset the box names ends the erase; the password stays.
    ataSoftReset(20);
    EXPECT_EQ(ataWaitNotBusy(), 1);
    EXPECT_EQ(ataDrivePresence(), DrivePresence::kAnswers);
    EXPECT_TRUE(drive().security().enabled());
}

TEST_F(SecurityDialog, APasswordCharacterWithoutACp866CodeIsRefusedAloud) {
    drive().security().setUserPassword(sim::SecurityState::passwordFromText("pw"), false);
    drive().powerOn();
    answer({}, "p€w", 0);
    answer<TButton>({kbEnter}, "", 0);
    manageSecurity();
    ASSERT_GE(screens().size(), 2u);
    EXPECT_TRUE(shownAt(1, "**")) << screens()[1];
    EXPECT_EQ(reportTexts(), (std::vector<std::string>{
                                 "Этого знака нет в кодовой странице 866: в пароль он не принят",
                                 "Команда выполнена успешно"}));
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec5);
}

}  // namespace
