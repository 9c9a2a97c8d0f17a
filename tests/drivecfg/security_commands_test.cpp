// The security sequences against the virtual drive's SEC1-SEC6 state machine.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ata/ata_codes.h"
#include "ata/drive_handle.h"
#include "ata/scripted_keys.h"
#include "drivecfg/drivecfg_fixture.h"
#include "drivecfg/security_commands.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "sim/security_state.h"
#include "text/cp866.h"

namespace {

using sim::SecurityMode;

// One IDENTIFY word 128 and the texts expected for it. Bit 1 tells that a password is set, bit 2
// that the drive is locked, bit 8 that the level is maximum: 0x0107 has all three, 0x0003 only the
// first.
struct StateCase {
    const char* name;
    uint16_t word128;
    const char* state;  // UTF-8
    const char* level;  // nullptr: no level line
};

class SecurityStateText : public ::testing::TestWithParam<StateCase> {};

TEST_P(SecurityStateText, FollowsWord128) {
    const SecurityStateTexts texts = securityStateTexts(GetParam().word128);
    EXPECT_EQ(cp866ToUtf8(texts.state), GetParam().state);
    if (!GetParam().level) {
        // The pointer itself is compared: a missing level is null, not an empty string, and must
        // not reach the conversion in the other branch.
        EXPECT_EQ(texts.level, nullptr);
    } else {
        ASSERT_NE(texts.level, nullptr);
        EXPECT_EQ(cp866ToUtf8(texts.level), GetParam().level);
    }
}

// The last case also has the frozen bit (0x08) set in 0x010B, and the state text stays that of an
// open drive.
INSTANTIATE_TEST_SUITE_P(
    Word128, SecurityStateText,
    ::testing::Values(
        StateCase{"NotEnabled", 0x0001, " парольная защита не включена", nullptr},
        // Locked and maximum bits mean nothing while no password is set.
        StateCase{"NotEnabledOtherBitsIgnored", 0x0105, " парольная защита не включена", nullptr},
        StateCase{"LockedHigh", 0x0007, " пароль установлен, винт закрыт", "высокий"},
        StateCase{"LockedMaximum", 0x0107, " пароль установлен, винт закрыт", "максимальный"},
        StateCase{"OpenHigh", 0x0003, " пароль установлен, винт открыт", "высокий"},
        StateCase{"OpenMaximumFrozen", 0x010B, " пароль установлен, винт открыт", "максимальный"}),
    [](const auto& info) { return std::string(info.param.name); });

class SecuritySequences : public DriveCfgTest {
  protected:
    SecuritySector sectorFor(const char* password, PasswordKind kind = PasswordKind::kUser,
                             SecurityLevel level = SecurityLevel::kHigh) {
        SecuritySector s;
        EXPECT_TRUE(buildSecuritySector(s, password, kind, level));
        return s;
    }
    // A password the drive takes and a power cycle that locks it.
    void lockWith(const char* password) {
        ASSERT_EQ(securitySetPassword(currentDrive(), sectorFor(password)), SecurityResult::kDone);
        drive().powerOn();
        ASSERT_EQ(drive().security().mode(), SecurityMode::Sec4);
        ports_->clear();
    }
    SecurityEraseWatch quietWatch;
};

TEST_F(SecuritySequences, SetPasswordSendsTheBlockAndTheSector) {
    ASSERT_EQ(securitySetPassword(currentDrive(), sectorFor("secret", PasswordKind::kUser,
                                                            SecurityLevel::kMaximum)),
              SecurityResult::kDone);
    EXPECT_EQ(blockOf(ata_cmd::kSecuritySetPassword),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0xA0, 0xF1}));
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec5);
    EXPECT_TRUE(drive().security().maximum());
    // 256 words of data followed the command.
    size_t words = 0;
    for (const PortWrite& w : ports_->writes) words += w.bits == 16;
    EXPECT_EQ(words, 256u);
}

TEST_F(SecuritySequences, UnlockWithAWrongPasswordIsRejectedAndTheRightOneOpens) {
    lockWith("right");
    EXPECT_EQ(securityUnlock(currentDrive(), sectorFor("wrong"), false), SecurityResult::kRejected);
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec4);
    EXPECT_EQ(securityUnlock(currentDrive(), sectorFor("right"), false), SecurityResult::kDone);
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec5);
}

TEST_F(SecuritySequences, UnlockWithRemovalDisablesThePassword) {
    lockWith("right");
    EXPECT_EQ(securityUnlock(currentDrive(), sectorFor("right"), true), SecurityResult::kDone);
    EXPECT_EQ(commandsSent(),
              (std::vector<uint8_t>{ata_cmd::kSecurityUnlock, ata_cmd::kSecurityDisablePassword}));
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec1);
}

TEST_F(SecuritySequences, ARejectedUnlockSendsNoDisablePassword) {
    lockWith("right");
    EXPECT_EQ(securityUnlock(currentDrive(), sectorFor("wrong"), true), SecurityResult::kRejected);
    EXPECT_EQ(commandsSent(), (std::vector<uint8_t>{ata_cmd::kSecurityUnlock}));
}

TEST_F(SecuritySequences, EraseWithTheRightPasswordClearsTheDriveAndThePassword) {
    lockWith("right");
    ASSERT_EQ(securityUnlock(currentDrive(), sectorFor("right"), false), SecurityResult::kDone);
    ports_->clear();
    EXPECT_EQ(securityErase(currentDrive(), sectorFor("right"), quietWatch), SecurityResult::kDone);
    EXPECT_EQ(commandsSent(),
              (std::vector<uint8_t>{ata_cmd::kSecurityErasePrepare, ata_cmd::kSecurityEraseUnit}));
    EXPECT_EQ(drive().security().mode(), SecurityMode::Sec1);
}

TEST_F(SecuritySequences, EraseWithAWrongPasswordIsRejected) {
    lockWith("right");
    EXPECT_EQ(securityErase(currentDrive(), sectorFor("wrong"), quietWatch),
              SecurityResult::kRejected);
    EXPECT_TRUE(drive().security().enabled());
}

TEST_F(SecuritySequences, EscDuringTheEraseIsNotASuccess) {
    // The drive erases for two minutes; Esc ends the wait while BSY is still set.
    lockWith("right");
    ScriptedKeys keys;
    keys.press(27);
    struct Watch : SecurityEraseWatch {
        int started = 0, ended = 0;
        void eraseStarted() override { ++started; }
        void eraseEnded() override { ++ended; }
    } watch;
    EXPECT_EQ(securityErase(currentDrive(), sectorFor("right"), watch),
              SecurityResult::kUnfinished);
    EXPECT_EQ(watch.started, 1);
    EXPECT_EQ(watch.ended, 1);
    EXPECT_TRUE(drive().busy());
}

TEST_F(SecuritySequences, TheEraseWaitTellsItsWindowEveryTickUntilEsc) {
    bootOnManualClock();
    lockWith("right");
    ASSERT_EQ(securityUnlock(currentDrive(), sectorFor("right"), false), SecurityResult::kDone);
    struct Ticks : SecurityEraseWatch {
        int ticks = 0;
        std::vector<uint32_t> seenAt;
        void eraseTick() override {
            ++ticks;
            seenAt.push_back(biosTicks());
        }
    } watch;
    // The keyboard is asked on every poll, after the drive; Esc comes once the window has been
    // told of two ticks (the erase takes two minutes: far longer).
    struct EscAfterTwoTicks final : platform::KeySource {
        explicit EscAfterTwoTicks(const Ticks& w) : watch(w) { platform::setKeySource(this); }
        ~EscAfterTwoTicks() override { platform::setKeySource(nullptr); }
        bool keyWaiting() override {
            ++polls;
            return watch.ticks >= 2;
        }
        int readKey() override { return 27; }
        const Ticks& watch;
        int polls = 0;
    } keys(watch);
    EXPECT_EQ(securityErase(currentDrive(), sectorFor("right"), watch),
              SecurityResult::kUnfinished);
    EXPECT_EQ(watch.ticks, 2);  // none after the Esc
    ASSERT_EQ(watch.seenAt.size(), 2u);
    EXPECT_NE(watch.seenAt[0], watch.seenAt[1]);  // each call a tick of its own
    EXPECT_GT(keys.polls, watch.ticks);
    EXPECT_TRUE(drive().busy());
}

TEST(SecurityEraseTime, Words89And90InUnitsOfTwoMinutes) {
    struct Case {
        uint16_t word;
        uint64_t ms;
    };
    constexpr uint64_t kMinute = 60000;
    for (const Case c : {Case{0x0000, 0}, Case{0x0001, 2 * kMinute}, Case{0x00FE, 508 * kMinute},
                         Case{0x00FF, 0},            // "more than 508 minutes"
                         Case{0x1203, 6 * kMinute},  // the high byte is not part of the old form
                         Case{0x8200, 1024 * kMinute}, Case{0xFFFF, 0}}) {
        IdentifyData id{};
        id.word[idw::kEraseTime] = c.word;
        id.word[idw::kEnhancedEraseTime] = 0x0010;
        EXPECT_EQ(securityEraseExpectedMs(id), c.ms) << c.word;
        std::swap(id.word[idw::kEraseTime], id.word[idw::kEnhancedEraseTime]);
        EXPECT_EQ(securityEraseExpectedMs(id, true), c.ms) << c.word;
        EXPECT_EQ(securityEraseExpectedMs(id), 32 * kMinute);
    }
}

}  // namespace
