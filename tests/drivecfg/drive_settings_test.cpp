// The blocks of the maximum LBA, the acoustic level and the three mode switches, and what the
// virtual drive makes of them.
#include <gtest/gtest.h>

#include "ata/ata_codes.h"
#include "ata/drive_handle.h"
#include "ata/identify_read.h"
#include "ata/scripted_keys.h"
#include "drivecfg/acoustic_level.h"
#include "drivecfg/drive_identity.h"
#include "drivecfg/drive_modes.h"
#include "drivecfg/drivecfg_fixture.h"
#include "drivecfg/max_lba.h"
#include "sim/drive.h"

namespace {

using Bytes = std::vector<uint8_t>;

class MaxLba : public DriveCfgTest {};

TEST_F(MaxLba, TemporaryAndPermanentLimitsOn28BitDrive) {
    struct Case {
        bool permanent;
        uint8_t count;
    };
    for (const Case c : {Case{false, 0x00}, Case{true, 0x01}}) {
        drive().powerOn();
        ports_->clear();
        // Bits 24-27 of the limit go into device/head.
        ASSERT_EQ(setMaxAddress(currentDrive(), 0x1234567, c.permanent, false),
                  SetMaxResult::kDone);
        // READ NATIVE MAX right before, nothing between.
        EXPECT_EQ(commandsSent(), (Bytes{ata_cmd::kReadNativeMax, ata_cmd::kSetMax}));
        EXPECT_EQ(blockOf(ata_cmd::kReadNativeMax), (Bytes{0, 0, 0, 0, 0, 0xE0, 0xF8}));
        EXPECT_EQ(blockOf(ata_cmd::kSetMax), (Bytes{0, c.count, 0x67, 0x45, 0x23, 0xE1, 0xF9}));
        EXPECT_EQ(drive().address().sectors, 0x1234567u + 1);
        drive().powerOn();
        EXPECT_EQ(drive().address().sectors, c.permanent ? 0x1234567u + 1 : 20000000u);
    }
}

TEST_F(MaxLba, DeviceBitOfTheSlaveIsInTheBlock) {
    use(kSecondary, 1);
    // The slave has no HPA: only the block matters.
    setMaxAddress(currentDrive(), 100, false, false);
    EXPECT_EQ(blockOf(ata_cmd::kReadNativeMax)[5], 0xF0);
}

// The current channel stays the primary one; the commands go through handles of their own on the
// secondary channel, to its master and its slave, and get those drives' answers.
class OwnHandle : public DriveCfgTest {};

TEST_F(OwnHandle, CommandsReachThatDriveAloneAndGetItsAnswers) {
    Channel secondary;
    secondary.base = kSecondary;
    secondary.control = kSecondaryControl;
    secondary.derivePorts();
    DriveHandle master(secondary, *pc_);
    secondary.deviceBit = ata_device::kSlave;
    DriveHandle slave(secondary, *pc_);
    sim::Drive& other = *pc_->drive(kSecondary, 0);

    EXPECT_EQ(readDriveIdentityLine(slave), "TEST DISK SLAVE, S/N SN-SLAVE");
    IdentifyData id;
    EXPECT_EQ(readDriveIdentityLine(master, &id), "TEST DISK FORTY-EIGHT, S/N SN48-0002");
    EXPECT_TRUE(identifyHas48Bit(id));
    EXPECT_EQ(readNativeMaxFor(master, true), 600000999u);
    ASSERT_EQ(setMaxAddress(master, 0x23C34567ull, false, true), SetMaxResult::kDone);
    EXPECT_EQ(other.address().sectors, 0x23C34567ull + 1);
    EXPECT_EQ(sendAcousticLevel(master, 0xA0), 0);  // it has no AAM: refused with ERR
    EXPECT_EQ(readNativeMaxFor(slave, false), 0u);  // no HPA on the slave

    // Nothing reached the current channel or its drive.
    EXPECT_TRUE(ports_->writes.empty());
    EXPECT_EQ(drive().address().sectors, 20000000u);
    EXPECT_EQ(currentDrive().ports().base, kPrimary);
}

TEST_F(MaxLba, LimitsBeyond28BitsAreRefusedNotCut) {
    EXPECT_EQ(maxLbaLimit(false), 0x0FFFFFFFu);
    EXPECT_EQ(setMaxAddress(currentDrive(), 0x10000000, false, false), SetMaxResult::kTooLarge);
    EXPECT_EQ(setMaxAddress(currentDrive(), 1ull << 48, false, true), SetMaxResult::kTooLarge);
    EXPECT_TRUE(ports_->writes.empty());
}

TEST_F(MaxLba, AboveTheNativeMaximumTheDriveRejects) {
    EXPECT_EQ(readNativeMaxFor(currentDrive(), false), 20000099u);
    EXPECT_EQ(setMaxAddress(currentDrive(), 20000100, false, false), SetMaxResult::kRejected);
    EXPECT_EQ(drive().address().sectors, 20000000u);
}

// The drive takes a second and a half over READ NATIVE MAX and the wait gives up after 1 s: a
// SET MAX written while it is still busy would be lost, and the end of the read, half a second
// later, taken for its success.
TEST_F(MaxLba, NativeMaximumReadGivenUpSetsNothing) {
    bootOnManualClock();
    sim::CommandFault slow;
    slow.kind = sim::CommandFaultKind::Slow;
    slow.opcode = ata_cmd::kReadNativeMax;
    slow.remaining = 1;
    slow.slowMs = 1500;
    drive().faults().addCommand(slow);
    EXPECT_EQ(setMaxAddress(currentDrive(), 0x1234567, false, false), SetMaxResult::kRejected);
    EXPECT_EQ(drive().address().sectors, 20000000u);
}

TEST_F(MaxLba, FortyEightBitDrivesUseTheExtCommands) {
    use(kSecondary);
    EXPECT_EQ(readNativeMaxFor(currentDrive(), true), 600000999u);
    ports_->clear();
    const uint64_t limit = 0x23C34567ull;  // beyond 28 bits, below the native maximum
    ASSERT_EQ(setMaxAddress(currentDrive(), limit, true, true), SetMaxResult::kDone);
    EXPECT_EQ(commandsSent(), (Bytes{ata_cmd::kReadNativeMaxExt, ata_cmd::kSetMaxAddressExt}));
    // High bytes first, then low: LBA 24-31 into LBA low's previous byte.
    EXPECT_EQ(writesTo(ata_port::kLbaLow), (Bytes{0x23, 0x67}));
    EXPECT_EQ(writesTo(ata_port::kLbaHigh), (Bytes{0x00, 0xC3}));
    EXPECT_EQ(writesTo(ata_port::kSectorCount), (Bytes{0x00, 0x00, 0x01}));
    EXPECT_EQ(drive().address().sectors, limit + 1);
}

TEST(AcousticLevel, TheDialogOpensOnTheDrivesLevel) {
    struct Case {
        uint16_t value;
        uint16_t index;
        const char* text;
    };
    for (const Case c : {Case{0x80, kAcousticMinimum, "c0"}, Case{0xFE, kAcousticMaximum, "c0"},
                         Case{0x90, kAcousticMiddle, "90"}, Case{0xC8, kAcousticMiddle, "c8"}}) {
        uint16_t index = 99;
        char text[3] = "zz";
        initialAcousticChoice(c.value, index, text);
        EXPECT_EQ(index, c.index) << c.value;
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST(AcousticLevel, UsableLevelsAndTheLevelOfEachChoice) {
    EXPECT_FALSE(acousticLevelUsable(0xFFFF));  // IDENTIFY failed
    EXPECT_FALSE(acousticLevelUsable(0x7F));
    EXPECT_FALSE(acousticLevelUsable(0xFF));
    EXPECT_TRUE(acousticLevelUsable(0x80));
    EXPECT_TRUE(acousticLevelUsable(0xFE));
    uint8_t level = 0;
    EXPECT_TRUE(acousticLevelOf(kAcousticMaximum, "", level));
    EXPECT_EQ(level, 0xFE);
    EXPECT_TRUE(acousticLevelOf(kAcousticMinimum, "", level));
    EXPECT_EQ(level, 0x80);
    EXPECT_TRUE(acousticLevelOf(kAcousticMiddle, "1c8", level));
    EXPECT_EQ(level, 0xC8);  // the low byte
    EXPECT_FALSE(acousticLevelOf(kAcousticMiddle, "", level));
    EXPECT_FALSE(acousticLevelOf(kAcousticMiddle, "zz", level));
}

class AcousticCommand : public DriveCfgTest {};

TEST_F(AcousticCommand, SetFeatures42CarriesTheLevel) {
    ASSERT_EQ(sendAcousticLevel(currentDrive(), 0xA0), 1);
    EXPECT_EQ(blockOf(ata_cmd::kSetFeatures), (Bytes{0x42, 0xA0, 0, 0, 0, 0xA0, 0xEF}));
    EXPECT_EQ(drive().features().aamLevel, 0xA0);
    use(kSecondary);  // no AAM on this one
    EXPECT_EQ(sendAcousticLevel(currentDrive(), 0xA0), 0);
}

class DriveModes : public DriveCfgTest {
  protected:
    IdentifyData identify() {
        IdentifyData id;
        EXPECT_EQ(readIdentify(id), 1);
        ports_->clear();
        return id;
    }
};

// The primary drive has no advanced power management: word 85 bit 3 (the standard power
// management set, always on) is not what the row shows, and no 05h/85h goes to it.
TEST_F(DriveModes, WithoutPowerManagementOnlyCacheAndLookAheadGoOut) {
    const IdentifyData id = identify();
    ASSERT_TRUE(id.bit(idw::kEnabled85, idbit::kPowerManagement));
    const DriveModesRecord shown = driveModesFrom(id);
    EXPECT_EQ(shown.writeCache, kModeOn);
    EXPECT_EQ(shown.lookAhead, kModeOff);
    EXPECT_EQ(shown.powerManagement, kModeOff);
    EXPECT_EQ(sendDriveModes(currentDrive(), shown, id),
              DriveModesResult::kSent);  // unchanged, still sent
    EXPECT_EQ(writesTo(ata_port::kFeatures), (Bytes{0x55, 0x02}));
    EXPECT_EQ(blockOf(ata_cmd::kSetFeatures, 1), (Bytes{0x02, 0, 0, 0, 0, 0xA0, 0xEF}));

    ports_->clear();
    EXPECT_EQ(sendDriveModes(currentDrive(), {kModeOff, kModeOn, kModeOn}, id),
              DriveModesResult::kPowerUnsupported);
    EXPECT_EQ(writesTo(ata_port::kFeatures), (Bytes{0xAA, 0x82}));
    EXPECT_FALSE(drive().features().writeCache);
    EXPECT_TRUE(drive().features().lookAhead);
}

TEST_F(DriveModes, ARefusedPowerManagementSwitchIsToldAndTheRestStillGoes) {
    // IDENTIFY words that claim the set, on a drive that aborts 05h.
    IdentifyData id = identify();
    id.word[idw::kSupported83] |= 1u << idbit::kApm;
    EXPECT_EQ(sendDriveModes(currentDrive(), {kModeOn, kModeOn, kModeOn}, id),
              DriveModesResult::kPowerRefused);
    EXPECT_EQ(writesTo(ata_port::kFeatures), (Bytes{0x05, 0xAA, 0x02}));
    EXPECT_TRUE(drive().features().lookAhead);
}

TEST(PowerManagementLevel, TheCurrentLevelOrFEh) {
    struct Case {
        uint16_t word91;
        uint8_t level;
    };
    for (const Case c : {Case{0x0080, 0x80}, Case{0x4001, 0x01}, Case{0x00FE, 0xFE},
                         Case{0x0000, 0xFE}, Case{0x80FF, 0xFE}}) {
        IdentifyData id{};
        id.word[idw::kApmLevel] = c.word91;
        EXPECT_EQ(powerManagementLevel(id), c.level) << c.word91;
    }
}

class PowerManagedDrive : public DriveModes {
    std::string profileText() const override {
        std::string text = DriveCfgTest::profileText();
        const std::string at = "erase-minutes 2\n";
        text.insert(text.find(at) + at.size(), "apm yes\napm-level 80\n");
        return text;
    }
};

TEST_F(PowerManagedDrive, OffSticksAndOnSendsTheDrivesLevel) {
    IdentifyData id = identify();
    EXPECT_EQ(driveModesFrom(id).powerManagement, kModeOn);  // word 86 bit 3
    ASSERT_EQ(sendDriveModes(currentDrive(), {kModeOn, kModeOff, kModeOff}, id),
              DriveModesResult::kSent);
    EXPECT_EQ(blockOf(ata_cmd::kSetFeatures, 0), (Bytes{0x85, 0, 0, 0, 0, 0xA0, 0xEF}));
    EXPECT_FALSE(drive().features().apmEnabled);

    id = identify();
    EXPECT_EQ(driveModesFrom(id).powerManagement, kModeOff);
    ASSERT_EQ(sendDriveModes(currentDrive(), {kModeOn, kModeOff, kModeOn}, id),
              DriveModesResult::kSent);
    EXPECT_EQ(blockOf(ata_cmd::kSetFeatures, 0), (Bytes{0x05, 0x80, 0, 0, 0, 0xA0, 0xEF}));
    EXPECT_TRUE(drive().features().apmEnabled);
    EXPECT_EQ(drive().features().apmLevel, 0x80);
    EXPECT_EQ(driveModesFrom(identify()).powerManagement, kModeOn);
}

}  // namespace
