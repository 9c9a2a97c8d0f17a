// SMART: the attribute and threshold sectors, switching it, RETURN STATUS, self-tests that take
// their time (off-line and captive) with byte 362/363 and the self-test log, and the summary
// error log that failing commands fill.
#include "sim_fixture.h"

namespace simtest {
namespace {

class SmartTest : public SimFixture {
  protected:
    uint8_t smart(uint8_t sub, uint8_t count = 0, uint8_t lbaLow = 0) {
        issue(0x1F0, sub, count, lbaLow, 0x4F, 0xC2, 0xA0, 0xB0);
        return waitReady(0x1F0, 20000);
    }
    std::vector<uint8_t> smartSector(uint8_t sub, uint8_t count = 0, uint8_t lbaLow = 0) {
        issue(0x1F0, sub, count, lbaLow, 0x4F, 0xC2, 0xA0, 0xB0);
        return readBlock();
    }
    static uint8_t checksum(const std::vector<uint8_t>& s) {
        uint8_t sum = 0;
        for (uint8_t b : s) sum = static_cast<uint8_t>(sum + b);
        return sum;
    }
};

TEST_F(SmartTest, DataAndThresholdsFromTheProfile) {
    boot(quickDrive("attribute 5 0033 98 97 36 12\nattribute 194 0022 40 45 0 40"));
    auto data = smartSector(0xD0);
    auto thresholds = smartSector(0xD1);
    EXPECT_EQ(checksum(data), 0);
    EXPECT_EQ(checksum(thresholds), 0);
    EXPECT_EQ(data[2], 5);
    EXPECT_EQ(data[3], 0x33);
    EXPECT_EQ(data[5], 98);
    EXPECT_EQ(data[6], 97);
    EXPECT_EQ(data[7], 12);
    EXPECT_EQ(thresholds[2], 5);
    EXPECT_EQ(thresholds[3], 36);
    EXPECT_EQ(data[14], 194);
    EXPECT_EQ(data[26], 0);  // the table ends
}

TEST_F(SmartTest, DisabledSmartAbortsAllButEnable) {
    boot(quickDrive());
    EXPECT_EQ(smart(0xD9), 0x50);
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
    EXPECT_EQ(word(readBlock(), 85) & 1, 0);
    for (uint8_t sub : {0xD0, 0xD1, 0xDA, 0xD4}) {
        EXPECT_EQ(smart(sub), 0x51) << int(sub);
        EXPECT_EQ(error(), 0x04);
    }
    EXPECT_EQ(smart(0xD8), 0x50);
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
    EXPECT_EQ(word(readBlock(), 85) & 1, 1);
    EXPECT_EQ(smart(0xD0), 0x58);
}

TEST_F(SmartTest, ReturnStatusSignalsAThresholdExceeded) {
    boot(quickDrive("attribute 5 0033 100 100 36 0\nattribute 10 0013 100 100 97 0"));
    EXPECT_EQ(smart(0xDA), 0x50);
    EXPECT_EQ(inportb(0x1F4), 0x4F);
    EXPECT_EQ(inportb(0x1F5), 0xC2);
    boot(quickDrive("attribute 5 0033 30 30 36 2000"));
    EXPECT_EQ(smart(0xDA), 0x50);
    EXPECT_EQ(inportb(0x1F4), 0xF4);
    EXPECT_EQ(inportb(0x1F5), 0x2C);
}

TEST_F(SmartTest, OffLineShortSelfTestRunsInTheBackgroundForItsTime) {
    bootOnManualClock(quickDrive("short-test-minutes 2\npower-on-hours 500"));
    const uint64_t started = clock().nowNs();
    EXPECT_EQ(smart(0xD4, 0, 0x01), 0x50);  // completes at once
    auto during = smartSector(0xD0);
    EXPECT_EQ(during[363] & 0xF0, 0xF0);  // running, tenths remaining in the low nibble
    EXPECT_GT(during[363] & 0x0F, 0);
    EXPECT_EQ(during[362] & 0x7F, 0x03);
    // Still running a tenth of a second before its two minutes, done just after them.
    clock().advanceNs(119'900'000'000 - (clock().nowNs() - started));
    EXPECT_EQ(smartSector(0xD0)[363], 0xF1);
    clock().advanceNs(200'000'000);
    auto after = smartSector(0xD0);
    EXPECT_EQ(after[363], 0x00);
    EXPECT_EQ(after[362], 0x82);
    auto log = smartSector(0xD5, 1, 0x06);
    EXPECT_EQ(checksum(log), 0);
    EXPECT_EQ(log[508], 1);
    EXPECT_EQ(log[2], 0x01);
    EXPECT_EQ(log[3], 0x00);
    EXPECT_EQ(log[4] | (log[5] << 8), 500);
}

TEST_F(SmartTest, ExtendedSelfTestFailsAtTheFirstUnreadableSector) {
    bootOnManualClock(quickDrive("extended-test-minutes 10\ndefect unc 750000", 1000000));
    EXPECT_EQ(smart(0xD4, 0, 0x02), 0x50);
    platform::machine().clock().sleepNs(601000000000ull);
    auto data = smartSector(0xD0);
    EXPECT_EQ(data[363] & 0xF0, 0x70);  // read element failure
    EXPECT_EQ(data[362] & 0x7F, 0x06);
    auto log = smartSector(0xD5, 1, 0x06);
    uint32_t lba = log[7] | (log[8] << 8) | (log[9] << 16) | (uint32_t{log[10]} << 24);
    EXPECT_EQ(log[2], 0x02);
    EXPECT_EQ(log[3] & 0xF0, 0x70);
    EXPECT_EQ(lba, 750000u);
}

TEST_F(SmartTest, CaptiveSelfTestHoldsBsyForItsDuration) {
    bootOnManualClock(quickDrive("short-test-minutes 1"));
    const uint64_t start = pc().clock().nowNs();
    issue(0x1F0, 0xD4, 0, 0x81, 0x4F, 0xC2, 0xA0, 0xB0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(status() & 0x80, 0x80);
    EXPECT_EQ(waitReady(), 0x50);
    const uint64_t took = pc().clock().nowNs() - start;
    EXPECT_GE(took, 60000000000ull);
    EXPECT_LT(took, 60000000000ull + kSeenWithinNs);
    auto data = smartSector(0xD0);
    EXPECT_EQ(data[362], 0x82);
    auto log = smartSector(0xD5, 1, 0x06);
    EXPECT_EQ(log[2], 0x81);
}

TEST_F(SmartTest, CaptiveFailureEndsWithAnErrorAndTheThresholdSignature) {
    boot(quickDrive("short-test-minutes 1\ndefect pending 10", 1000000));
    issue(0x1F0, 0xD4, 0, 0x81, 0x4F, 0xC2, 0xA0, 0xB0);
    pc().setTimeScale(1e5);
    EXPECT_EQ(waitReady(), 0x51);
    EXPECT_EQ(error(), 0x04);
    EXPECT_EQ(inportb(0x1F4), 0xF4);
    EXPECT_EQ(inportb(0x1F5), 0x2C);
}

TEST_F(SmartTest, AbortingTheOffLineTest) {
    boot(quickDrive("short-test-minutes 5"));
    smart(0xD4, 0, 0x01);
    EXPECT_EQ(smart(0xD4, 0, 0x7F), 0x50);
    auto data = smartSector(0xD0);
    EXPECT_EQ(data[363] & 0xF0, 0x10);  // aborted by the host
    EXPECT_EQ(data[362] & 0x7F, 0x05);
}

TEST_F(SmartTest, ResetInterruptsACaptiveTest) {
    boot(quickDrive("short-test-minutes 5"));
    issue(0x1F0, 0xD4, 0, 0x81, 0x4F, 0xC2, 0xA0, 0xB0);
    outportb(0x3F6, 0x04);
    outportb(0x3F6, 0x00);
    EXPECT_EQ(waitReady(), 0x50);
    auto log = smartSector(0xD5, 1, 0x06);
    EXPECT_EQ(log[3] & 0xF0, 0x20);  // interrupted by a reset
}

TEST_F(SmartTest, FailingCommandsFillTheSummaryErrorLog) {
    boot(quickDrive("defect unc 4660\npower-on-hours 77"));
    issue28(0x1F0, 0x40, 0, 1);
    waitReady();
    issue28(0x1F0, 0x40, 0x1230, 0x80);
    EXPECT_EQ(waitReady(), 0x51);
    auto log = smartSector(0xD5, 1, 0x01);
    EXPECT_EQ(checksum(log), 0);
    EXPECT_EQ(log[1], 1);  // record 1 is the newest
    const uint8_t* r = &log[2];
    // The last command data structure is the failing READ VERIFY, the one before it the first.
    EXPECT_EQ(r[48 + 7], 0x40);
    EXPECT_EQ(r[48 + 2], 0x80);
    EXPECT_EQ(r[48 + 3], 0x30);
    EXPECT_EQ(r[36 + 7], 0x40);
    EXPECT_EQ(r[36 + 3], 0x00);
    EXPECT_EQ(r[61], 0x40);  // error register
    EXPECT_EQ(r[63], 0x34);  // LBA low of the failing sector 1234h
    EXPECT_EQ(r[64], 0x12);
    EXPECT_EQ(r[67], 0x51);
    EXPECT_EQ(r[88] | (r[89] << 8), 77);
    EXPECT_EQ(log[452], 1);  // device error count
    // The log is circular over five records.
    for (int i = 0; i < 5; ++i) {
        issue28(0x1F0, 0x40, 4660, 1);
        waitReady();
    }
    EXPECT_EQ(smartSector(0xD5, 1, 0x01)[1], 1);
}

TEST_F(SmartTest, AutosaveAndAutoOffline) {
    boot(quickDrive());
    EXPECT_EQ(smart(0xD2, 0x00), 0x50);
    EXPECT_FALSE(drive().smart().autosave());
    EXPECT_EQ(smart(0xD2, 0xF1), 0x50);
    EXPECT_TRUE(drive().smart().autosave());
    EXPECT_EQ(smart(0xDB, 0x00), 0x50);
    EXPECT_EQ(smartSector(0xD0)[362] & 0x80, 0x00);
}

// A drive whose IDENTIFY claims the largest 64-bit capacity has no extended self-test time of its
// own: the figure derived from the capacity saturates at what the data sector can hold.
TEST_F(SmartTest, DerivedTestTimeSaturatesForAHugeIdentifyCapacity) {
    boot(quickDrive(
        "lba48 yes\nidentify-word 100 FFFF\nidentify-word 101 FFFF\nidentify-word 102 FFFF\n"
        "identify-word 103 FFFF"));
    const std::vector<uint8_t> data = smartSector(0xD0);
    EXPECT_EQ(data[373], 0xFF);  // the byte says "see the word"
    EXPECT_EQ(data[375] | data[376] << 8, 0xFFFF);
    EXPECT_EQ(data[364] | data[365] << 8, 0xFFFF);  // off-line collection seconds
}

}  // namespace
}  // namespace simtest
