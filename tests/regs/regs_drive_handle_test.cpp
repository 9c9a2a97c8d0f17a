// The register window's command code on a drive handle of its own: a channel that is not the
// program's current one gets the register sets, packets and data words, and gives its own drive's
// answers, while the current channel sees no access at all.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "ata/drive_handle.h"
#include "regs/batch_window_send.h"
#include "regs/exchange_buffer_transfer.h"
#include "regs/register_window_io.h"
#include "regs/register_window_state.h"
#include "regs_fixture.h"
#include "services/exchange_buffer.h"
#include "xms/xms_block.h"

namespace {

constexpr uint8_t kIdentify = 0xEC, kReadSectors = 0x20, kWriteSectors = 0x30;
constexpr uint8_t kDrq = 0x08;
constexpr uint16_t kSecondBase = 0x170, kSecondControl = 0x376;

// The fixture's machine with a secondary channel: a disk of another model as its master, a DVD
// unit as its slave. The program's current channel stays the primary master.
std::string twoChannelProfile() {
    return regsProfile() +
           "[channel secondary]\nbase 170\ncontrol 376\n"
           "[drive secondary master]\nsectors 2000000\nlatency none\nmodel \"SECOND\"\n"
           "[atapi secondary slave]\nmodel \"SECOND DVD\"\n";
}

class RegsOnAHandleTest : public RegsFixture {
  protected:
    std::string profileText() const override { return twoChannelProfile(); }

    static Channel secondary(uint16_t deviceBit) {
        Channel ports;
        ports.base = kSecondBase;
        ports.control = kSecondControl;
        ports.deviceBit = deviceBit;
        ports.derivePorts();
        return ports;
    }

    // A register set as the window sends it (28-bit, device/head as given), then BSY waited out.
    static void send(DriveHandle& drive, std::initializer_list<uint16_t> registers) {
        uint16_t values[7] = {};
        int i = 0;
        for (uint16_t r : registers) values[i++] = r;
        writeDriveRegisters(drive, 0, values, false, DataWordWrite::kWhenIdle);
        ASSERT_EQ(drive.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(182), EscStops::kNo),
                  WaitResult::kReady);
    }

    XmsBlock& block(int n) { return *exchangeBuffer.blocks[n]; }

    // The current channel was not touched.
    void expectPrimaryUntouched() {
        EXPECT_TRUE(ports_->writes.empty());
        EXPECT_EQ(ports_->dataReads, 0u);
    }
};

TEST_F(RegsOnAHandleTest, RegistersAndIdentifyComeFromTheHandlesOwnDrive) {
    DriveHandle second(secondary(ata_device::kMaster), *pc_);
    send(second, {0, 1, 0, 0, 0, 0xE0, kIdentify});

    RegisterWindowState state;
    readDriveRegisters(second, false, state);
    EXPECT_EQ(state.readValues[6] & (0x80 | kDrq), kDrq);
    EXPECT_EQ(state.readData, 0);  // the pending transfer is left alone

    const TransferResult got = receiveFromDrive(second, block(0), true);
    EXPECT_EQ(got.end, TransferEnd::kDrqDropped);
    ASSERT_EQ(got.bytes, 512u);
    char model[7] = {};
    block(0).readBlock(54, model, 6);  // IDENTIFY words 27.., swapped into reading order
    EXPECT_STREQ(model, "SECOND");
    expectPrimaryUntouched();
}

TEST_F(RegsOnAHandleTest, SectorWrittenAndReadBackThroughTheHandle) {
    DriveHandle second(secondary(ata_device::kMaster), *pc_);
    std::string sector(512, '\0');
    for (size_t i = 0; i < sector.size(); ++i) sector[i] = static_cast<char>(i * 13 + 1);
    block(0).writeBlock(0, sector.data(), sector.size());

    send(second, {0, 1, 77, 0, 0, 0xE0, kWriteSectors});
    const TransferResult sent = sendToDrive(second, block(0), 512);
    EXPECT_EQ(sent.end, TransferEnd::kDrqDropped);
    EXPECT_EQ(sent.bytes, 512u);

    send(second, {0, 1, 77, 0, 0, 0xE0, kReadSectors});
    const TransferResult got = receiveFromDrive(second, block(1), false);
    ASSERT_EQ(got.bytes, 512u);
    std::string back(512, '\0');
    block(1).readBlock(0, back.data(), back.size());
    EXPECT_EQ(back, sector);
    expectPrimaryUntouched();
}

TEST_F(RegsOnAHandleTest, BatchPacketGoesToTheHandlesDvdUnit) {
    DriveHandle second(secondary(ata_device::kSlave), *pc_);
    const uint8_t inquiry[16] = {0x12, 0, 0, 0, 36};
    ASSERT_EQ(sendBatchPacket(second, inquiry, 0), BatchSendResult::kSent);
    ASSERT_EQ(second.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(182), EscStops::kNo),
              WaitResult::kReady);
    EXPECT_TRUE(second.status() & kDrq);
    EXPECT_EQ(second.readRegister(4), 36);  // the byte count of the answer

    // The disk on the same channel does not ask for a packet: nothing is written to it.
    DriveHandle disk(secondary(ata_device::kMaster), *pc_);
    EXPECT_EQ(sendBatchPacket(disk, inquiry, 0), BatchSendResult::kNoDrq);
    expectPrimaryUntouched();
}

}  // namespace
