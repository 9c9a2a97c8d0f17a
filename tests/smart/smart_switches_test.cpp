// The SMART switches on the virtual PC: which subcommands each one sends, what it tells the
// user, and what the drive's SMART state is afterwards, for drives that accept, reject or never
// finish a subcommand.
#include "smart/smart_switches.h"

#include <gtest/gtest.h>

#include "ata/ata_codes.h"
#include "ata/drive_handle.h"
#include "sim/smart_state.h"
#include "smart/smart_attribute_table.h"
#include "smart/smart_self_test.h"
#include "smart_fixture.h"

namespace {

using namespace ata_smart;

constexpr ReportKind kE = ReportKind::kError, kW = ReportKind::kWarning;

// One row of the table test. Subcommands and reports are compared as whole ordered lists, so a row
// also proves that nothing further was sent or told.
struct SwitchCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* driveLines;
    void (*action)(DriveHandle& drive);
    uint8_t sabotaged;  // the subcommand the drive rejects or never finishes (0: none)
    Sabotage how;
    std::vector<uint8_t> subcommands;
    std::vector<ReportRecord> reports;
    // Otherwise 1 for on and 0 for off. The rows with -1 are those where the drive never finishes
    // a subcommand or never offers its data.
    int enabledAfter;  // -1: not looked at
};

// These wrappers give the calls the signature of SwitchCase::action, which takes nothing but the
// drive; smartEnable and smartDisable fit it as they are.
void ensureEnabled(DriveHandle& drive) {
    smartEnsureEnabled(drive);
}
void enableAutosave(DriveHandle& drive) {
    smartSetAutosave(drive, true);
}
void disableAutosave(DriveHandle& drive) {
    smartSetAutosave(drive, false);
}

const char* const kOff = "smart-enabled no";
constexpr Sabotage kNone = Sabotage::kNone, kReject = Sabotage::kReject,
                   kBusy = Sabotage::kStayBusy;

// READ DATA comes first in the enable, ensure and disable rows as a probe: a drive with SMART off
// refuses it, and the switch goes on from there. A probe that is never finished, or whose sector
// never comes, ends the action with its error and no second subcommand. Ensure differs from enable
// in saying nothing when SMART is on already, and disable is silent when it is off already.
// Autosave sends its one subcommand without a probe.
const SwitchCase kSwitchCases[] = {
    {"EnableWhenOn", "", smartEnable, 0, kNone, {kReadData}, {{kW, "SMART уже включен"}}, 1},
    {"EnableWhenOff",
     kOff,
     smartEnable,
     0,
     kNone,
     {kReadData, kEnableOperations},
     {{kW, "SMART включен"}},
     1},
    {"EnableRejected",
     kOff,
     smartEnable,
     kEnableOperations,
     kReject,
     {kReadData, kEnableOperations},
     {{kE, "Ошибка включения SMART"}},
     0},
    {"EnableNeverFinished",
     kOff,
     smartEnable,
     kEnableOperations,
     kBusy,
     {kReadData, kEnableOperations},
     {{kE, "Ошибка включения SMART"}},
     -1},
    {"EnableProbeNeverFinished",
     "",
     smartEnable,
     kReadData,
     kBusy,
     {kReadData},
     {{kE, "Ошибка включения SMART"}},
     -1},
    {"EnableProbeSectorNeverOffered",
     "",
     smartEnable,
     kReadData,
     Sabotage::kNoData,
     {kReadData},
     {{kE, "Ошибка включения SMART"}},
     -1},
    {"EnsureWhenOn", "", ensureEnabled, 0, kNone, {kReadData}, {}, 1},
    {"EnsureWhenOff",
     kOff,
     ensureEnabled,
     0,
     kNone,
     {kReadData, kEnableOperations},
     {{kW, "SMART включен"}},
     1},
    {"EnsureRejected",
     kOff,
     ensureEnabled,
     kEnableOperations,
     kReject,
     {kReadData, kEnableOperations},
     {{kE, "Ошибка включения SMART"}},
     0},
    {"DisableWhenOn",
     "",
     smartDisable,
     0,
     kNone,
     {kReadData, kDisableOperations},
     {{kW, "SMART отключен"}},
     0},
    {"DisableWhenOff", kOff, smartDisable, 0, kNone, {kReadData}, {}, 0},
    {"DisableRejected",
     "",
     smartDisable,
     kDisableOperations,
     kReject,
     {kReadData, kDisableOperations},
     {{kE, "Ошибка отключения SMART"}},
     1},
    {"DisableNeverFinished",
     "",
     smartDisable,
     kDisableOperations,
     kBusy,
     {kReadData, kDisableOperations},
     {{kE, "Ошибка отключения SMART"}},
     -1},
    {"DisableProbeNeverFinished",
     "",
     smartDisable,
     kReadData,
     kBusy,
     {kReadData},
     {{kE, "Ошибка отключения SMART"}},
     -1},
    {"AutosaveOn",
     "",
     enableAutosave,
     0,
     kNone,
     {kAttributeAutosave},
     {{kW, "Автосохранение включено"}},
     1},
    {"AutosaveOff",
     "",
     disableAutosave,
     0,
     kNone,
     {kAttributeAutosave},
     {{kW, "Автосохранение отключено"}},
     1},
    {"AutosaveOnRejected",
     "",
     enableAutosave,
     kAttributeAutosave,
     kReject,
     {kAttributeAutosave},
     {{kE, "Ошибка включения автосохранения"}},
     1},
    {"AutosaveOffNeverFinished",
     "",
     disableAutosave,
     kAttributeAutosave,
     kBusy,
     {kAttributeAutosave},
     {{kE, "Ошибка отключения автосохранения"}},
     -1},
};

class SmartSwitchTest : public SmartCommandTest,
                        public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SmartSwitchTest, SendsItsSubcommandsAndTellsTheOutcome) {
    const SwitchCase& c = GetParam();
    boot(c.driveLines);
    // 0 can stand for "none" because no row sabotages a subcommand of that value.
    if (c.sabotaged != 0) commands().sabotage = sabotageSubcommand(c.sabotaged, c.how);
    c.action(currentDrive());
    EXPECT_EQ(commands().subcommands(), c.subcommands);
    EXPECT_EQ(reports_.taken(), c.reports);
    // A rejected switch must leave the state as it was: 0 after a refused enable, 1 after a
    // refused disable.
    if (c.enabledAfter >= 0) {
        EXPECT_EQ(drive().smart().enabled(), c.enabledAfter == 1);
    }
}

// The row's name replaces the default index, so a failure reads as .../EnableRejected and not as
// .../2.
INSTANTIATE_TEST_SUITE_P(Switches, SmartSwitchTest, ::testing::ValuesIn(kSwitchCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SmartSwitchDetailTest : public SmartCommandTest {};

TEST_F(SmartSwitchDetailTest, EveryBlockCarriesTheKeyAndTheSelectedDevice) {
    // A second drive is needed on the channel so that the round with device bit 10h has one to
    // answer it.
    bootProfile(smartDiskProfile() + "[drive primary slave]\nsectors 20000\nlatency none\n");
    for (uint16_t deviceBit : {uint16_t{0x00}, uint16_t{0x10}}) {
        SCOPED_TRACE(deviceBit);
        useChannel(kBase, kControl, deviceBit);
        // Drops the first round's blocks; otherwise the count of five and the index 4 below would
        // not hold in the second.
        commands().sent.clear();
        // The order gives the five blocks: disable sends the probe and its switch, enable then
        // finds SMART off and sends two more, and autosave adds the last. Enabling first would
        // send the probe alone, as SMART is on at boot, and the round would end with SMART off.
        smartDisable(currentDrive());
        smartEnable(currentDrive());
        smartSetAutosave(currentDrive(), true);
        ASSERT_EQ(commands().sent.size(), 5u);
        for (const SentCommand& sent : commands().sent) {
            EXPECT_EQ(sent.command, ata_cmd::kSmart);
            EXPECT_EQ(sent.lbaMid, kKeyMid);
            EXPECT_EQ(sent.lbaHigh, kKeyHigh);
            // A0h for the master, B0h for the slave.
            EXPECT_EQ(sent.device, 0xA0 | deviceBit);
            EXPECT_EQ(sent.lbaLow, 0);
        }
        EXPECT_EQ(commands().sent[4].count, kAutosaveOn);
        // Looks at the drive the device bit selected: index 0 is the master, 1 the slave.
        EXPECT_TRUE(drive(deviceBit ? 1 : 0).smart().enabled());
    }
}

TEST_F(SmartSwitchDetailTest, AutosaveCountAndTheDrivesState) {
    boot();
    // Off first, then on: whatever the state was after boot, the second call at least has to
    // change it.
    smartSetAutosave(currentDrive(), false);
    ASSERT_EQ(commands().sent.size(), 1u);
    EXPECT_EQ(commands().sent[0].count, kAutosaveOff);
    EXPECT_FALSE(drive().smart().autosave());
    smartSetAutosave(currentDrive(), true);
    // `sent` is not cleared between the calls, so the second block is at index 1.
    ASSERT_EQ(commands().sent.size(), 2u);
    EXPECT_EQ(commands().sent[1].count, kAutosaveOn);
    EXPECT_TRUE(drive().smart().autosave());
}

TEST_F(SmartSwitchDetailTest, EnableTakesTheProbesSectorOnlyWhenSmartIsOn) {
    boot();
    smartEnable(currentDrive());  // on: the READ DATA sector is read and dropped
    EXPECT_EQ(commands().dataBytesRead, 512u);
    // The counter only grows, so it is reset to measure the disable by itself.
    commands().dataBytesRead = 0;
    smartDisable(currentDrive());  // the probe's sector is left to the drive
    EXPECT_EQ(commands().dataBytesRead, 0u);
    EXPECT_EQ(reports_.taken(),
              (std::vector<ReportRecord>{{kW, "SMART уже включен"}, {kW, "SMART отключен"}}));
}

TEST_F(SmartSwitchDetailTest, SecondEnableOfADriveThatWasOffSaysItIsOnAlready) {
    boot(kOff);
    smartEnable(currentDrive());
    smartEnable(currentDrive());
    // Three subcommands and not four: the second probe succeeds, so no further ENABLE OPERATIONS
    // is sent.
    EXPECT_EQ(commands().subcommands(),
              (std::vector<uint8_t>{kReadData, kEnableOperations, kReadData}));
    EXPECT_EQ(reports_.taken(),
              (std::vector<ReportRecord>{{kW, "SMART включен"}, {kW, "SMART уже включен"}}));
}

TEST_F(SmartSwitchDetailTest, DriveWithoutSmartCannotBeSwitchedOn) {
    boot("smart no");
    smartEnable(currentDrive());
    // Adds no report of its own. A drive without SMART looks to it like one with SMART off, as in
    // the DisableWhenOff row, so the one error expected below comes from smartEnable.
    smartDisable(currentDrive());
    EXPECT_EQ(reports_.taken(), (std::vector<ReportRecord>{{kE, "Ошибка включения SMART"}}));
}

// The current channel stays the primary one; the SMART commands go through a handle of its own
// on the secondary channel, where SMART is off, and read that drive's sectors.
TEST_F(SmartSwitchDetailTest, CommandsOnAHandleOfTheirOwnReachThatDriveAlone) {
    // smartDiskProfile() ends inside the primary master's section, so the added headings open new
    // ones. SMART is off on the secondary drive alone, which lets the reports tell the two drives
    // apart.
    bootProfile(smartDiskProfile() +
                "[channel secondary]\nbase 170\ncontrol 376\n"
                "[drive secondary master]\nsectors 20000\nlatency none\nsmart-enabled no\n"
                "attribute 9 0032 97 97 0 1234\nshort-test-minutes 1\n");
    Channel secondary;
    secondary.base = 0x170;
    secondary.control = 0x376;
    secondary.derivePorts();
    DriveHandle other(secondary, *pc_);
    sim::Drive& otherDrive = *pc_->drive(0x170, 0);

    smartEnable(other);
    EXPECT_TRUE(otherDrive.smart().enabled());
    // Had the command gone to the primary drive, where SMART is on, the text would have been
    // "SMART уже включен".
    EXPECT_EQ(reports_.taken(), (std::vector<ReportRecord>{{kW, "SMART включен"}}));
    SmartAttributeSectors sectors;
    // Has to follow the enable: with SMART off the drive refuses READ DATA.
    ASSERT_EQ(readSmartAttributeSectors(other, sectors), 1);
    const uint8_t* first = sectors.bytes + smartEntryOffset(0);
    EXPECT_EQ(first[0], 9);
    // The raw value is stored low byte first: 1234 is 04D2h, so byte 5 holds D2h and byte 6 holds
    // 04h.
    EXPECT_EQ(first[5] | first[6] << 8, 1234);
    EXPECT_EQ(smartRunCaptiveTest(other, SelfTestKind::kShort), CaptiveEnd::kDone);

    // Nothing reached the current channel's drive.
    EXPECT_TRUE(commands().sent.empty());
    // Using a separate handle must not switch the current channel either.
    EXPECT_EQ(currentDrive().ports().base, kBase);
}

}  // namespace
