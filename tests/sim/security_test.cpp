// The security feature set through its commands: SEC1..SEC6, user and master passwords, high
// and maximum level, the unlock attempt counter, FREEZE LOCK and the erase that takes time and
// clears the medium.
#include <cstring>

#include "sim_fixture.h"

namespace simtest {
namespace {

class SecurityTest : public SimFixture {
  protected:
    void SetUp() override { boot(kProfile); }
    const std::string kProfile = quickDrive("security yes\nerase-minutes 30");

    // The 512-byte data sector: identifier (0 user, 1 master), level, the password blank-padded.
    static std::vector<uint8_t> block(const std::string& password, bool master = false,
                                      bool maximum = false, bool enhanced = false) {
        std::vector<uint8_t> b(512, 0);
        b[0] = static_cast<uint8_t>((master ? 1 : 0) | (enhanced ? 2 : 0));
        b[1] = maximum ? 1 : 0;
        for (int i = 0; i < 32; ++i)
            b[2 + i] = i < static_cast<int>(password.size()) ? password[i] : ' ';
        return b;
    }
    // Sends the command and, when the drive asks for it, the data sector; the final status.
    uint8_t send(uint8_t command, const std::vector<uint8_t>& data = {}) {
        issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, command);
        uint8_t s = waitReady(0x1F0, 20000);
        if ((s & 0x08) && !data.empty()) {
            for (int i = 0; i < 256; ++i)
                outport(0x1F0, static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
            s = waitReady(0x1F0, 20000);
        }
        return s;
    }
    uint16_t word128() {
        issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
        return word(readBlock(), 128);
    }
    bool mediumAccessible() {
        issue28(0x1F0, 0x40, 0, 1);
        return waitReady() == 0x50;
    }
};

TEST_F(SecurityTest, UserPasswordLocksAtPowerOnAndUnlocks) {
    EXPECT_EQ(word128(), 0x0001);  // SEC1: supported
    EXPECT_EQ(send(0xF1, block("secret")), 0x50);
    EXPECT_EQ(word128(), 0x0003);  // SEC5: enabled, unlocked
    drive().powerOn();
    EXPECT_EQ(word128(), 0x0007);  // SEC4: locked
    EXPECT_FALSE(mediumAccessible());
    EXPECT_EQ(error(), 0x04);
    EXPECT_EQ(send(0xF2, block("wrong")), 0x51);
    EXPECT_EQ(send(0xF2, block("secret")), 0x50);
    EXPECT_EQ(word128(), 0x0003);
    EXPECT_TRUE(mediumAccessible());
    EXPECT_EQ(send(0xF6, block("secret")), 0x50);
    EXPECT_EQ(word128(), 0x0001);  // back to SEC1
}

TEST_F(SecurityTest, FiveWrongAttemptsExpireTheCounterUntilPowerOn) {
    send(0xF1, block("secret"));
    drive().powerOn();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(send(0xF2, block("guess")), 0x51);
    EXPECT_EQ(word128() & 0x0010, 0x0010);         // count expired
    EXPECT_EQ(send(0xF2, block("secret")), 0x51);  // even the right one is refused now
    drive().powerOn();
    EXPECT_EQ(send(0xF2, block("secret")), 0x50);
}

TEST_F(SecurityTest, MasterUnlocksAtHighLevelOnly) {
    send(0xF1, block("master-pw", true));
    EXPECT_EQ(word128(), 0x0001);  // a master password alone does not enable security
    send(0xF1, block("user-pw"));
    drive().powerOn();
    EXPECT_EQ(send(0xF2, block("master-pw", true)), 0x50);

    send(0xF1, block("user-pw", false, true));  // maximum level
    EXPECT_EQ(word128(), 0x0103);
    drive().powerOn();
    EXPECT_EQ(send(0xF2, block("master-pw", true)), 0x51);
    // At maximum level the master password can still erase.
    EXPECT_EQ(send(0xF3), 0x50);
    pc().setTimeScale(1e5);
    EXPECT_EQ(send(0xF4, block("master-pw", true)), 0x50);
    EXPECT_EQ(word128(), 0x0001);
}

TEST_F(SecurityTest, FreezeLockBlocksSecurityCommandsUntilPowerOn) {
    EXPECT_EQ(send(0xF5), 0x50);
    EXPECT_EQ(word128(), 0x0009);  // SEC2
    EXPECT_EQ(send(0xF1, block("x")), 0x51);
    EXPECT_EQ(send(0xF3), 0x51);
    drive().powerOn();
    EXPECT_EQ(send(0xF1, block("x")), 0x50);
    EXPECT_EQ(send(0xF5), 0x50);
    EXPECT_EQ(word128(), 0x000B);  // SEC6
    EXPECT_EQ(send(0xF6, block("x")), 0x51);
}

TEST_F(SecurityTest, EraseTakesItsTimeAndClearsTheMedium) {
    bootOnManualClock(kProfile);
    std::vector<uint8_t> data(512, 0x77);
    issue28(0x1F0, 0x30, 12, 1);
    writeBlock(data);
    waitReady();
    send(0xF1, block("qzvx"));
    EXPECT_EQ(send(0xF3), 0x50);
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xF4);
    writeBlock(block("qzvx"));
    const uint64_t start = pc().clock().nowNs();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(status() & 0x80, 0x80);
    EXPECT_EQ(waitReady(0x1F0, 20000), 0x50);
    const uint64_t took = pc().clock().nowNs() - start;
    EXPECT_GE(took, 30ull * 60 * 1000000000);
    EXPECT_LT(took, 30ull * 60 * 1000000000 + kSeenWithinNs);
    EXPECT_EQ(word128(), 0x0001);  // the erase removes the user password
    issue28(0x1F0, 0x20, 12, 1);
    EXPECT_EQ(readBlock(), std::vector<uint8_t>(512, 0));
    issue28(0x1F0, 0x20, 13, 1);
    EXPECT_EQ(readBlock(), std::vector<uint8_t>(512, 0));
}

TEST_F(SecurityTest, EraseUnitNeedsErasePrepareJustBefore) {
    send(0xF1, block("pw"));
    EXPECT_EQ(send(0xF3), 0x50);
    send(0xE5);
    EXPECT_EQ(send(0xF4, block("pw")), 0x51);
    EXPECT_EQ(send(0xF3), 0x50);
    EXPECT_EQ(send(0xF4, block("wrong")), 0x51);
    EXPECT_EQ(word128(), 0x0003);
}

TEST_F(SecurityTest, ResetDuringTheEraseLeavesThePasswordSet) {
    send(0xF1, block("pw"));
    send(0xF3);
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xF4);
    writeBlock(block("pw"));
    outportb(0x3F6, 0x04);
    outportb(0x3F6, 0x00);
    EXPECT_EQ(waitReady(), 0x50);
    EXPECT_EQ(word128(), 0x0003);
    EXPECT_EQ(send(0xF6, block("pw")), 0x50);
}

TEST_F(SecurityTest, LockedDriveFromTheProfile) {
    boot(quickDrive("security yes\npassword user \"abc\" maximum locked\npassword master \"mpw\""));
    EXPECT_EQ(word128(), 0x0107);
    EXPECT_FALSE(mediumAccessible());
    EXPECT_EQ(send(0xF2, block("abc")), 0x50);
    EXPECT_TRUE(mediumAccessible());
}

TEST_F(SecurityTest, WithoutTheFeatureSetEveryCommandAborts) {
    boot(quickDrive());
    for (uint8_t command : {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6})
        EXPECT_EQ(send(command, block("x")), 0x51) << int(command);
}

}  // namespace
}  // namespace simtest
