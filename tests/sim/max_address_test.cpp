// The host protected area: READ NATIVE MAX ADDRESS / SET MAX ADDRESS (28- and 48-bit), volatile
// and non-volatile limits, one non-volatile SET MAX per power cycle, and IDENTIFY following it.
#include "sim_fixture.h"

namespace simtest {
namespace {

class MaxAddressTest : public SimFixture {
  protected:
    void SetUp() override {
        boot(quickDrive("lba48 yes\nhpa yes\nnative-sectors 600000000", 500000000));
    }
    std::vector<uint8_t> identify() {
        issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
        return readBlock();
    }
    uint64_t readIdentifySectors48() {
        auto id = identify();
        return word(id, 100) | (uint64_t{word(id, 101)} << 16) | (uint64_t{word(id, 102)} << 32);
    }
    uint64_t readNativeMaxExt() {
        issue48(0x1F0, 0x27, 0, 0);
        EXPECT_EQ(waitReady(), 0x50);
        uint64_t low = lba28() & 0xFFFFFF;
        outportb(0x3F6, 0x80);
        uint64_t high = inportb(0x1F3) | (inportb(0x1F4) << 8) | (inportb(0x1F5) << 16);
        outportb(0x3F6, 0x00);
        return low | (high << 24);
    }
    uint8_t setMaxExt(uint64_t maxLba, bool nonVolatile) {
        issue48(0x1F0, 0x37, maxLba, nonVolatile ? 1 : 0);
        return waitReady();
    }
    uint8_t readNativeMax28() {
        issue28(0x1F0, 0xF8, 0, 0);
        return waitReady();
    }
};

TEST_F(MaxAddressTest, NativeMaxInBothWidths) {
    EXPECT_EQ(readNativeMaxExt(), 599999999u);
    EXPECT_EQ(readNativeMax28(), 0x50);
    EXPECT_EQ(lba28(), 0x0FFFFFFFu);  // the 28-bit form saturates
    auto id = identify();
    EXPECT_EQ(word(id, 60) | (word(id, 61) << 16), 0x0FFFFFFF);
    EXPECT_EQ(readIdentifySectors48(), 500000000u);
}

TEST_F(MaxAddressTest, VolatileLimitFollowsIdentifyAndIsLostAtPowerOn) {
    readNativeMaxExt();
    EXPECT_EQ(setMaxExt(399999999, false), 0x50);
    EXPECT_EQ(readIdentifySectors48(), 400000000u);
    issue48(0x1F0, 0x42, 400000000, 1);  // the hidden area reads as not there
    EXPECT_EQ(waitReady(), 0x51);
    EXPECT_EQ(error(), 0x10);
    drive().powerOn();
    EXPECT_EQ(readIdentifySectors48(), 500000000u);
}

TEST_F(MaxAddressTest, OneNonVolatileSetPerPowerCycle) {
    readNativeMaxExt();
    EXPECT_EQ(setMaxExt(449999999, true), 0x50);
    readNativeMaxExt();
    EXPECT_EQ(setMaxExt(459999999, true), 0x51);
    EXPECT_EQ(error(), 0x10);
    // Volatile changes are still allowed.
    readNativeMaxExt();
    EXPECT_EQ(setMaxExt(469999999, false), 0x50);
    EXPECT_EQ(readIdentifySectors48(), 470000000u);
    drive().powerOn();
    EXPECT_EQ(readIdentifySectors48(), 450000000u);  // back to the non-volatile limit
    readNativeMaxExt();
    EXPECT_EQ(setMaxExt(599999999, true), 0x50);  // a new power cycle allows one again
    EXPECT_EQ(readIdentifySectors48(), 600000000u);
}

TEST_F(MaxAddressTest, SetMaxNeedsTheMatchingReadNativeMaxJustBefore) {
    EXPECT_EQ(setMaxExt(1000, false), 0x51);
    EXPECT_EQ(error(), 0x04);
    readNativeMaxExt();
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);  // anything in between breaks the pair
    readBlock();
    EXPECT_EQ(setMaxExt(1000, false), 0x51);
    readNativeMax28();  // the 28-bit read does not open the 48-bit set
    EXPECT_EQ(setMaxExt(1000, false), 0x51);
}

TEST_F(MaxAddressTest, AboveTheNativeMaxAborts) {
    readNativeMaxExt();
    EXPECT_EQ(setMaxExt(600000000, false), 0x51);
    EXPECT_EQ(error(), 0x04);
    EXPECT_EQ(readIdentifySectors48(), 500000000u);
}

TEST_F(MaxAddressTest, TwentyEightBitSetMaxAndItsCapacityWords) {
    readNativeMax28();
    issue28(0x1F0, 0xF9, 1999999, 0);
    EXPECT_EQ(waitReady(), 0x50);
    EXPECT_EQ(lba28(), 1999999u);
    auto id = identify();
    EXPECT_EQ(word(id, 60) | (word(id, 61) << 16), 2000000);
    EXPECT_EQ(readIdentifySectors48(), 2000000u);
    EXPECT_EQ(word(id, 54) * word(id, 55) * word(id, 56), word(id, 57) | (word(id, 58) << 16));
    // After SET MAX ADDRESS EXT the 28-bit one is refused.
    readNativeMaxExt();
    EXPECT_EQ(setMaxExt(2999999, false), 0x50);
    readNativeMax28();
    issue28(0x1F0, 0xF9, 999999, 0);
    EXPECT_EQ(waitReady(), 0x51);
}

TEST_F(MaxAddressTest, DriveWithoutHpaAbortsBoth) {
    boot(quickDrive());
    issue28(0x1F0, 0xF8, 0, 0);
    EXPECT_EQ(waitReady(), 0x51);
    EXPECT_EQ(error(), 0x04);
}

}  // namespace
}  // namespace simtest
