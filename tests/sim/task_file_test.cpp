// The registers of a channel: FIFO and HOB read-back, device selection and absent devices, soft
// reset with its signature, BSY on the command write, nIEN and the alternate status.
#include "sim_fixture.h"

namespace simtest {
namespace {

using TaskFileTest = SimFixture;

TEST_F(TaskFileTest, HobReadsThePreviousByteOfEachFifo) {
    boot(quickDrive("lba48 yes", 1u << 29));
    for (unsigned reg = 2; reg <= 5; ++reg) {
        outportb(static_cast<uint16_t>(0x1F0 + reg), static_cast<uint8_t>(0x10 + reg));
        outportb(static_cast<uint16_t>(0x1F0 + reg), static_cast<uint8_t>(0x20 + reg));
    }
    outportb(0x3F6, 0x80);  // HOB
    for (unsigned reg = 2; reg <= 5; ++reg)
        EXPECT_EQ(inportb(static_cast<uint16_t>(0x1F0 + reg)), 0x10 + reg) << "register " << reg;
    outportb(0x3F6, 0x00);
    for (unsigned reg = 2; reg <= 5; ++reg)
        EXPECT_EQ(inportb(static_cast<uint16_t>(0x1F0 + reg)), 0x20 + reg) << "register " << reg;
    // A write to any command-block register clears HOB again.
    outportb(0x3F6, 0x80);
    outportb(0x1F2, 0x77);
    EXPECT_EQ(inportb(0x1F2), 0x77);
}

TEST_F(TaskFileTest, FortyEightBitErrorAddressReadsBackThroughHob) {
    boot(quickDrive("lba48 yes\ndefect unc 300000005", 400000000));
    issue48(0x1F0, 0x42, 300000000, 16);
    EXPECT_EQ(waitReady() & 0x01, 0x01);
    EXPECT_EQ(error(), 0x40);
    uint64_t low = lba28() & 0xFFFFFF;
    outportb(0x3F6, 0x80);
    uint64_t high = inportb(0x1F3) | (inportb(0x1F4) << 8) | (inportb(0x1F5) << 16);
    EXPECT_EQ(low | (high << 24), 300000005u);
}

TEST_F(TaskFileTest, DeviceOneAbsentBesideDeviceZeroAnswersWithZeroStatus) {
    boot(quickDrive());
    outportb(0x1F6, 0xB0);  // select device 1
    EXPECT_EQ(inportb(0x1F7), 0x00);
    EXPECT_EQ(inportb(0x3F6), 0x00);
    EXPECT_EQ(inportb(0x1F1), 0x00);
    // The registers read back what was written: the presence test alone "finds" the device.
    outportb(0x1F2, 0x55);
    outportb(0x1F3, 0xAA);
    EXPECT_EQ(inportb(0x1F2), 0x55);
    EXPECT_EQ(inportb(0x1F3), 0xAA);
    EXPECT_EQ(inportb(0x1F6), 0xB0);
    // Commands to it are ignored and nothing hangs: the status stays 00h, no data.
    outportb(0x1F7, 0xEC);
    EXPECT_EQ(inportb(0x1F7), 0x00);
    EXPECT_EQ(inport(0x1F0), 0xFFFF);
    EXPECT_EQ(drive().commandsExecuted(), 0u);
    // Device 0 is untouched and still answers for itself.
    outportb(0x1F6, 0xA0);
    EXPECT_EQ(inportb(0x1F7), 0x50);
}

TEST_F(TaskFileTest, DeviceOneAloneLeavesDeviceZeroFloating) {
    boot(
        "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
        "[drive primary slave]\nsectors 1000\nlatency none\n");
    outportb(0x1F6, 0xA0);
    outportb(0x1F2, 0x55);
    EXPECT_EQ(inportb(0x1F2), 0xFF);
    EXPECT_EQ(inportb(0x1F7), 0xFF);
    outportb(0x1F6, 0xB0);
    EXPECT_EQ(inportb(0x1F2), 0x55);  // device 1 latched the write all the same
    EXPECT_EQ(inportb(0x1F7), 0x50);
}

TEST_F(TaskFileTest, ChannelWithoutDevicesKeepsNothing) {
    boot(quickDrive() + "[channel pc3000]\nbase 100\ncontrol 10E\n");
    for (uint16_t port = 0x100; port <= 0x107; ++port) {
        outportb(port, 0x55);
        EXPECT_EQ(inportb(port), 0xFF) << std::hex << port;
    }
    outportb(0x10E, 0x04);
    EXPECT_EQ(inportb(0x10E), 0xFF);
}

TEST_F(TaskFileTest, SoftResetGivesTheSignatureAndDiagnosticCode) {
    boot(quickDrive() + "[drive primary slave]\nsectors 1000\nlatency none\n");
    issue28(0x1F0, 0x20, 77, 3);  // leave a command in the middle of its data phase
    outportb(0x1F6, 0xB0);
    outportb(0x3F6, 0x0C);
    EXPECT_EQ(inportb(0x3F6) & 0x80, 0x80);
    outportb(0x3F6, 0x08);
    EXPECT_EQ(waitReady(), 0x50);
    // Both devices show the signature; device 0 is selected afterwards.
    EXPECT_EQ(inportb(0x1F6) & 0x10, 0x00);
    for (uint8_t dev : {0xA0, 0xB0}) {
        outportb(0x1F6, dev);
        EXPECT_EQ(inportb(0x1F1), 0x01);
        EXPECT_EQ(inportb(0x1F2), 0x01);
        EXPECT_EQ(inportb(0x1F3), 0x01);
        EXPECT_EQ(inportb(0x1F4), 0x00);
        EXPECT_EQ(inportb(0x1F5), 0x00);
    }
}

TEST_F(TaskFileTest, DeviceZeroReportsAFailedDeviceOneAfterReset) {
    boot(quickDrive() + "[drive primary slave]\nsectors 1000\nlatency none\n");
    drive(0x1F0, 1).setDiagnosticCode(0x03);
    outportb(0x3F6, 0x04);
    outportb(0x3F6, 0x00);
    waitReady();
    EXPECT_EQ(inportb(0x1F1), 0x81);
}

TEST_F(TaskFileTest, ResetTakesTheDrivesResetTime) {
    bootOnManualClock(quickDrive("reset-time 50"));
    outportb(0x3F6, 0x04);
    const uint64_t released = pc().clock().nowNs();
    outportb(0x3F6, 0x00);
    EXPECT_EQ(inportb(0x3F6) & 0x80, 0x80);
    EXPECT_EQ(waitReady(), 0x50);
    const uint64_t took = pc().clock().nowNs() - released;
    EXPECT_GE(took, 50000000u);
    EXPECT_LT(took, 50000000u + kSeenWithinNs);
}

TEST_F(TaskFileTest, BsySetOnTheCommandWriteUntilTheCommandEnds) {
    boot(quickDrive("overhead 5"));
    freezeTime();
    issue28(0x1F0, 0x40, 0, 1);
    EXPECT_EQ(inportb(0x3F6) & 0x80, 0x80);
    EXPECT_EQ(inportb(0x1F7) & 0x88, 0x80);
    // A busy drive ignores the command block.
    outportb(0x1F2, 0x99);
    fastForward();
    EXPECT_EQ(waitReady(), 0x50);
    EXPECT_EQ(inportb(0x1F2), 0x01);
}

TEST_F(TaskFileTest, NienMasksTheInterruptAndStatusAcknowledgesIt) {
    boot(quickDrive());
    sim::AtaChannel& channel = *pc().channel(0x1F0);
    issue28(0x1F0, 0x40, 0, 1);
    EXPECT_EQ(inportb(0x3F6), 0x50);  // the alternate status does not acknowledge
    EXPECT_TRUE(channel.interruptAsserted());
    EXPECT_EQ(inportb(0x1F7), 0x50);
    EXPECT_FALSE(channel.interruptAsserted());

    outportb(0x3F6, 0x02);  // nIEN
    issue28(0x1F0, 0x40, 0, 1);
    EXPECT_EQ(inportb(0x3F6), 0x50);
    EXPECT_FALSE(channel.interruptAsserted());
    outportb(0x3F6, 0x00);
    EXPECT_TRUE(channel.interruptAsserted());  // still pending, now let through
}

TEST_F(TaskFileTest, DataPortWorksInSixteenAndThirtyTwoBits) {
    boot(quickDrive());
    issue28(0x1F0, 0x20, 5, 2);
    ASSERT_EQ(waitReady() & 0x08, 0x08);
    std::vector<uint16_t> words(256);
    insw(0x1F0, words.data(), 256);
    ASSERT_EQ(waitReady() & 0x08, 0x08);
    std::vector<uint32_t> dwords(128);
    insd(0x1F0, dwords.data(), 128);
    EXPECT_EQ(waitReady(), 0x50);
    // Each sector begins with its LBA.
    EXPECT_EQ(words[0], 5);
    EXPECT_EQ(dwords[0], 6u);
    // A 32-bit read is two 16-bit words in order.
    issue28(0x1F0, 0x20, 5, 1);
    waitReady();
    uint32_t first = inportd(0x1F0);
    uint16_t third = inport(0x1F0);
    EXPECT_EQ(first, static_cast<uint32_t>(words[0] | (words[1] << 16)));
    EXPECT_EQ(third, words[2]);
}

}  // namespace
}  // namespace simtest
