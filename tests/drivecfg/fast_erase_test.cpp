// The drive erase: the temporary password, the erase, and the removal of the password whenever
// the erase does not end by itself.
#include <gtest/gtest.h>

#include "ata/scripted_keys.h"
#include "drivecfg/drivecfg_fixture.h"
#include "drivecfg/fast_erase.h"
#include "services/ata_codes.h"
#include "services/erase_password.h"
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
    EXPECT_EQ(runFastErase(eraseSector(), watch), FastEraseResult::kErased);
    EXPECT_EQ(commandsSent(),
              (std::vector<uint8_t>{ata_cmd::kSecuritySetPassword, ata_cmd::kSecurityErasePrepare,
                                    ata_cmd::kSecurityEraseUnit}));
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec1);
    EXPECT_EQ(reportTexts(), (std::vector<std::string>{"Стирание успешно завершено"}));
}

TEST_F(FastErase, EscRemovesTheTemporaryPassword) {
    ScriptedKeys keys;
    keys.press(27);
    EXPECT_EQ(runFastErase(eraseSector(), watch), FastEraseResult::kRemoved);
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
    EXPECT_EQ(runFastErase(eraseSector(), watch), FastEraseResult::kPasswordRefused);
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
    EXPECT_EQ(runFastErase(eraseSector(), cycling), FastEraseResult::kPasswordLeft);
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
    EXPECT_EQ(runFastErase(eraseSector(), watch), FastEraseResult::kRemoved);
    EXPECT_EQ(reportTexts(), (std::vector<std::string>{"Винт отверг команду подготовки к стиранию",
                                                       "Стирание прервано"}));
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec1);
}

}  // namespace
