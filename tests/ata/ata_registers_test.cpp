/*
 * Checks the exact port writes that the register helpers send to a drive, using a fake channel
 * that records them in order. The helpers take their ports from currentDrive(), so a test points
 * that at the fake's addresses before calling them. The parameterised tests run once for the
 * master and once for the slave; the others build a machine of their own or need none.
 */
#include "ata/ata_registers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ata/ata_test_machine.h"
#include "ata/drive_handle.h"
#include "ata/fake_ata_channel.h"
#include "services/config.h"
#include "support/manual_clock.h"

namespace {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

class AtaRegistersTest : public ::testing::TestWithParam<uint16_t> {
  protected:
    void SetUp() override {
        currentDrive().ports() = Channel::at(0x1F0, 0x3F6, GetParam());
        drive_.attachTo(machine_.bus());
    }
    uint8_t device() const { return static_cast<uint8_t>(GetParam()); }

    // Declared before the drive, which is attached to this machine's bus, so the machine is
    // destroyed after it.
    AtaTestMachine machine_;
    FakeAtaChannel drive_{0x1F0, 0x3F6};
};

// The seven bytes go to base + 1 through base + 7. The command register has to come last, since
// writing it starts the command with whatever the other registers hold.
TEST_P(AtaRegistersTest, OutBlockWritesRegistersInOrderWithTheDeviceBit) {
    CommandBlock block{{0x11, 0x22, 0x33, 0x44, 0x55, 0xE0, 0xEC}};
    ataOutBlock(block);
    // The device bit is 10h for the slave, so the head byte is E0h for the master and F0h for the
    // slave.
    const uint8_t head = static_cast<uint8_t>(0xE0 | device());
    EXPECT_EQ(drive_.writes, (Writes{{0x1F1, 0x11},
                                     {0x1F2, 0x22},
                                     {0x1F3, 0x33},
                                     {0x1F4, 0x44},
                                     {0x1F5, 0x55},
                                     {0x1F6, head},
                                     {0x1F7, 0xEC}}));
    EXPECT_EQ(block[CommandBlock::kDeviceHead], head);  // the caller's copy carries it too
}

// In 48-bit commands a register takes two bytes in turn, and the drive keeps the earlier one as
// the high half. For A1B2C3D4E5F6h the bytes C3, B2, A1 therefore go out first, then F6, E5, D4.
// The device register carries no address bits here.
TEST_P(AtaRegistersTest, Lba48PairsGoHighByteFirstWithAllFortyEightBits) {
    ataIssueLba48(0x1234, 0x5678, 0xA1B2C3D4E5F6ull, 0x24);
    EXPECT_EQ(drive_.writes, (Writes{{0x1F1, 0x12},
                                     {0x1F1, 0x34},
                                     {0x1F2, 0x56},
                                     {0x1F2, 0x78},
                                     {0x1F3, 0xC3},  // bits 24..31
                                     {0x1F4, 0xB2},  // bits 32..39
                                     {0x1F5, 0xA1},  // bits 40..47
                                     {0x1F3, 0xF6},
                                     {0x1F4, 0xE5},
                                     {0x1F5, 0xD4},
                                     {0x1F6, static_cast<uint8_t>(0xE0 | device())},
                                     {0x1F7, 0x24}}));
}

// A 28-bit address has its top four bits in the device register: 0ABCDEF1h leaves Ah there, giving
// EAh for the master and FAh for the slave.
TEST_P(AtaRegistersTest, Verify28PutsTheLbaIntoTheTaskFile) {
    ataVerify28(0x0ABCDEF1, 5);
    EXPECT_EQ(drive_.writes, (Writes{{0x1F1, 0x00},
                                     {0x1F2, 0x05},
                                     {0x1F3, 0xF1},
                                     {0x1F4, 0xDE},
                                     {0x1F5, 0xBC},
                                     {0x1F6, static_cast<uint8_t>(0xEA | device())},
                                     {0x1F7, 0x40}}));
}

TEST_P(AtaRegistersTest, Verify48IsReadVerifyExt) {
    ataVerify48(0x100000000ull, 256);
    const Writes& w = drive_.writes;
    // The checks below index into the list, so a wrong length has to stop the test here. The
    // positions follow the write order of a 48-bit command: 256 is 0100h, so its high byte is 1.
    ASSERT_EQ(w.size(), 12u);
    EXPECT_EQ(w[2], (std::pair<uint16_t, uint8_t>{0x1F2, 0x01}));  // count high
    EXPECT_EQ(w[5], (std::pair<uint16_t, uint8_t>{0x1F4, 0x01}));  // LBA bit 32
    EXPECT_EQ(w[11], (std::pair<uint16_t, uint8_t>{0x1F7, 0x42}));
}

INSTANTIATE_TEST_SUITE_P(MasterAndSlave, AtaRegistersTest,
                         ::testing::Values(ata_device::kMaster, ata_device::kSlave),
                         [](const ::testing::TestParamInfo<uint16_t>& info) {
                             return info.param == ata_device::kMaster ? "Master" : "Slave";
                         });

TEST(AtaSoftResetTest, HoldsSrstForTheGivenTimeThenReleasesIt) {
    // Machine time that moves only by the program's sleeps: the reset's own pause, exactly.
    AtaTestMachine machine(std::make_unique<ManualClock>());
    FakeAtaChannel drive(0x170, 0x376);
    drive.attachTo(machine.bus());
    // A default Channel describes the secondary channel, the same ports the fake drive listens on.
    currentDrive().ports() = Channel{};
    const uint64_t start = machine.clock().nowNs();
    ataSoftReset(20);
    EXPECT_EQ(machine.clock().nowNs() - start, 20'000'000u);
    // Bit 2 (04h) is SRST: 0Ch asserts it and 08h releases it, with bit 3 set in both writes.
    EXPECT_EQ(drive.writes, (Writes{{0x376, 0x0C}, {0x376, 0x08}}));
}

// Assigning base leaves firstRegPort and statusPort at their old values until derivePorts computes
// them again as base + 1 and base + 7.
TEST(ChannelTest, DerivedPortsFollowOnlyWhenAsked) {
    Channel c;
    EXPECT_EQ(c.firstRegPort, 0x171);
    EXPECT_EQ(c.statusPort, 0x177);
    c.base = 0x8C00;
    EXPECT_EQ(c.statusPort, 0x177);
    c.derivePorts();
    EXPECT_EQ(c.firstRegPort, 0x8C01);
    EXPECT_EQ(c.statusPort, 0x8C07);
}

}  // namespace

namespace {

TEST(AtaSetFeaturesTest, SubcommandInFeaturesThenWaitsForTheDrive) {
    AtaTestMachine machine;
    FakeAtaChannel drive(0x170, 0x376);
    drive.attachTo(machine.bus());
    currentDrive().ports() = Channel{};
    // configRecord is global and other tests change its time-out, so the defaults are restored
    // before a wait depends on it.
    configRecord = defaultConfigRecord();
    drive.busyReads = 4;
    EXPECT_EQ(ataSetFeatures(0x02), 1);  // write cache on
    EXPECT_EQ(drive.writes, (Writes{{0x171, 0x02},
                                    {0x172, 0x00},
                                    {0x173, 0x00},
                                    {0x174, 0x00},
                                    {0x175, 0x00},
                                    {0x176, 0xA0},
                                    {0x177, 0xEF}}));
    // Four reads find the drive busy and the fifth finds it ready, which shows that the call
    // waited for the command to end.
    EXPECT_EQ(drive.statusReads, 5u);
}

}  // namespace
