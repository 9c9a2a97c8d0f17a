// The security dialog on the headless screen: its state lines for the drive's word 128, and the
// actions as a user runs them.
#include <gtest/gtest.h>

#include "drivecfg/confirm_dialog.h"
#include "drivecfg/security_commands.h"
#include "drivecfg/security_dialog.h"
#include "drivecfg/window_fixture.h"
#include "services/ata_codes.h"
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

}  // namespace
