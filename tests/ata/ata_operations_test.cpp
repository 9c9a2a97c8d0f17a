// The shared drive operations on the virtual PC's built-in machine: the secondary master is a
// 48-bit drive of 976771055 sectors with defects, the primary master a healthy 28-bit drive.
#include "ata/ata_operations.h"
#include "ata/spindle_stop_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/service_app_fixture.h"
#include "ata/ata_registers.h"
#include "ata/ata_wait.h"
#include "ata/drive_handle.h"
#include "ata/windows_present.h"
#include "sim/medium.h"
#include "sim/virtual_pc.h"
#include "support/manual_clock.h"
#include "support/sim/virtual_pc_boot.h"
#include "tv/keys.h"

namespace {

// The built-in machine on the manual clock: a drive that stays busy runs the waits out after the
// machine time they name, however busy the host is.
class VirtualPcAppTest : public AppOnMachineTest {
  protected:
    // The machine has to exist before the application is built on it. If booting fails, the
    // assertion leaves app_ null, which the base TearDown allows for.
    void SetUp() override {
        pc_ = bootVirtualPc("", ManualClock::onReadings());
        ASSERT_NE(pc_, nullptr);
        startApp();
    }
    // The application goes first, while its machine is still current. The machine pointer is then
    // cleared before pc_ is destroyed with the fixture, so it never dangles.
    void TearDown() override {
        AppOnMachineTest::TearDown();
        platform::setMachine(nullptr);
    }
    sim::Drive& secondaryMaster() { return *pc_->drive(0x170, 0); }

    // Builds the expected content of a run of sectors from the simulator's own pattern, 512 bytes
    // per sector, for comparison with what a read returned.
    static std::vector<uint8_t> pattern(uint64_t lba, unsigned count) {
        std::vector<uint8_t> bytes(count * 512);
        for (unsigned i = 0; i < count; ++i) sim::patternSector(lba + i, bytes.data() + 512 * i);
        return bytes;
    }

    std::unique_ptr<sim::VirtualPc> pc_;
};

// 0x0FFFFFFF is the last address that fits 28 bits and still uses READ SECTORS (20h); one sector
// further needs READ SECTORS EXT (24h).
TEST_F(VirtualPcAppTest, ReadSectorsPicksTheCommandByLba) {
    struct Case {
        uint64_t lba;
        unsigned count;
        uint8_t opcode;
    };
    // The last case starts at 976770928 and ends exactly on the drive's final sector, 976771054,
    // with the largest count that is accepted.
    for (const Case& c : {Case{0, 1, 0x20}, Case{0x0FFFFFFF, 1, 0x20}, Case{0x10000000, 1, 0x24},
                          Case{0x12345678, 3, 0x24}, Case{976771055 - 127, 127, 0x24}}) {
        std::vector<uint8_t> buffer(c.count * 512, 0xEE);
        EXPECT_EQ(ataReadSectors(c.lba, buffer.data(), c.count), 1) << c.lba;
        EXPECT_EQ(secondaryMaster().opcode(), c.opcode) << c.lba;
        EXPECT_EQ(buffer, pattern(c.lba, c.count)) << c.lba;
    }
}

TEST_F(VirtualPcAppTest, WrittenSectorReadsBackOnBothSidesOfTheLimit) {
    for (uint64_t lba : {uint64_t{0x0FFFFFFF}, uint64_t{0x10000000}}) {
        std::vector<uint8_t> sector(512);
        // Adding the address makes the two sectors differ: the first begins with FFh, the second
        // with 00h.
        for (size_t i = 0; i < sector.size(); ++i) sector[i] = static_cast<uint8_t>(i * 7 + lba);
        ASSERT_EQ(ataWriteSector(lba, sector.data()), 1) << lba;
        EXPECT_EQ(secondaryMaster().opcode(), lba < 0x10000000 ? 0x30 : 0x34);
        std::vector<uint8_t> back(512);
        ASSERT_EQ(ataReadSectors(lba, back.data(), 1), 1);
        EXPECT_EQ(back, sector) << lba;
    }
}

// A failed read must not leave the caller's old bytes in place: the EEh fill has to be replaced by
// zeros.
TEST_F(VirtualPcAppTest, FailedReadLeavesZerosAndOutOfRangeIsRefused) {
    std::vector<uint8_t> buffer(1024, 0xEE);
    EXPECT_EQ(ataReadSectors(1234567, buffer.data(), 1), 0);  // an uncorrectable sector
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 512),
              std::vector<uint8_t>(512, 0));
    EXPECT_EQ(ataReadSectors(976771055, buffer.data(), 1), 0);  // past the end: IDNF
    // Valid counts run from 1 to 127, so 0 and 128 are both refused, as is an address at the
    // 48-bit limit.
    EXPECT_EQ(ataReadSectors(0, buffer.data(), 0), 0);
    EXPECT_EQ(ataReadSectors(0, buffer.data(), 128), 0);
    EXPECT_EQ(ataReadSectors(kLba48Limit, buffer.data(), 1), 0);
}

TEST_F(VirtualPcAppTest, DrivePresentOnlyWhereADriveIs) {
    EXPECT_EQ(ataDrivePresent(), 1);
    currentDrive().ports() = Channel::at(0x1F0, 0x3F6, ata_device::kMaster);
    EXPECT_EQ(ataDrivePresent(), 1);
    // Setting base by hand does not move the ports computed from it. Without derivePorts the
    // status would still be read from the primary channel, where a drive answers.
    currentDrive().ports().base = 0x1E8;  // nothing decodes these ports
    currentDrive().ports().control = 0x3EE;
    currentDrive().ports().derivePorts();
    answerNextWait({kbEnter});
    EXPECT_EQ(ataDrivePresent(), 0);
    EXPECT_TRUE(screenShowed("На выбранном контроллере винт не обнаружен"));
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(VirtualPcAppTest, SpindleStopPutsTheDriveInStandby) {
    answerNextWait({kbEnter});
    ataSpindleStop();
    EXPECT_TRUE(screenShowed("Шпиндель остановлен"));
    EXPECT_EQ(secondaryMaster().powerMode(), sim::PowerMode::Standby);
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(VirtualPcAppTest, SpindleStopOfADriveThatStaysBusyIsAnError) {
    configRecord.bsyTimeout = 1;
    sim::CommandFault fault;
    fault.kind = sim::CommandFaultKind::StaysBusy;
    // Limits the fault to STANDBY IMMEDIATE (E0h), so other commands to the drive still work.
    fault.opcode = 0xE0;
    secondaryMaster().faults().addCommand(fault);
    // Two boxes come up one after the other: first the time-out dialog, then the result of the
    // stop. The answers are played in the order they are queued.
    answerNextWait({kbEnter});  // "Прервать выполнение команды"
    answerNextWait({kbEnter});
    ataSpindleStop();
    ASSERT_EQ(screens_.size(), 2u);
    EXPECT_TRUE(screenShowed("Ожидание BSY"));
    EXPECT_NE(screens_[1].find("Ошибка остановки шпинделя"), std::string::npos) << screens_[1];
}

// This fault names no opcode, and the verify command is what runs into it. The wait returns 1 for
// a time-out and 0 for ready, the reverse of ataWaitNotBusy.
TEST_F(VirtualPcAppTest, SoftResetEndsABusyDrive) {
    sim::CommandFault fault;
    fault.kind = sim::CommandFaultKind::StaysBusy;
    secondaryMaster().faults().addCommand(fault);
    ataVerify28(0, 1);
    EXPECT_EQ(ataWaitNotBusyTicks(2), 1);
    ataSoftReset(20);
    EXPECT_EQ(ataWaitNotBusyTicks(200), 0);
}

TEST(WindowsPresentTest, NoWindowsUnderneath) {
    AtaTestMachine machine;
    EXPECT_FALSE(windowsPresent());
}

}  // namespace
