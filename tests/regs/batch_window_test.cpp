// The batch window: packet switching, what is stored on every close, and the packet sends to
// the virtual DVD unit.
#include "regs/batch_window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ata/drive_handle.h"
#include "platform/pc.h"
#include "regs/hex_fields.h"
#include "regs/register_window_commands.h"
#include "regs_fixture.h"
#include "services/config.h"
#include "tv/desktop.h"
#include "tv/program.h"
#include "tv/radiobuttons.h"
#include "view_finder.h"

namespace {

// INQUIRY of 36 bytes, padded to the 16 bytes of a batch packet.
constexpr uint8_t kInquiry[16] = {0x12, 0, 0, 0, 36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class BatchWindowTest : public RegsFixture {
  protected:
    void SetUp() override {
        RegsFixture::SetUp();
        openWindow();
    }
    size_t dataWrites() {
        size_t n = 0;
        for (const PortWrite& w : ports_->writes) n += w.port == kBase && w.bits == 16;
        return n;
    }
    // Runs the window from the register window; `answer` is typed into it.
    void runBatch(std::function<void()> answer) {
        reply(std::move(answer));
        command(cmBatchCommands);
    }
};

TEST_F(BatchWindowTest, SwitchingPacketsKeepsWhatWasTyped) {
    auto* window = new TBatchWindow;
    TProgram::deskTop->insert(window);
    auto* numbers = nthView<TRadioButtons>(window, 0);
    auto* row = nthView<THexByteRow>(window, 0);
    numbers->select();
    for (int i = 0; i < 3; ++i) press(kbDown);
    EXPECT_EQ(currentBatchPacket, 3);
    row->select();
    type("c0ffee");
    numbers->select();
    press(kbDown);
    press(kbDown);
    EXPECT_EQ(currentBatchPacket, 5);
    EXPECT_EQ(row->getBytes()[0], 0);
    press(kbUp);
    press(kbUp);
    EXPECT_EQ(currentBatchPacket, 3);
    EXPECT_EQ(std::memcmp(row->getBytes(), "\xC0\xFF\xEE", 3), 0);
    EXPECT_EQ(std::memcmp(configRecord.batchPackets[3], "\xC0\xFF\xEE", 3), 0);
    TObject::destroy(window);
}

TEST_F(BatchWindowTest, CancelStillStoresTheDescriptionsAndSavesTheSettings) {
    // The focus starts on "Послать" (inserted last); Tab leads to the numbers, then packet 0's
    // description.
    runBatch([this] {
        backend_->injectKey(kbTab);
        backend_->injectKey(kbTab);
        backend_->injectText("Inquiry");
        backend_->injectKey(kbEsc);
    });
    EXPECT_STREQ(configRecord.batchNotes[0], "Inquiry");
    const std::string saved = contentOf(file("morv.cfg"));
    ASSERT_EQ(saved.size(), sizeof(ConfigRecord));
    EXPECT_EQ(saved.substr(160, 8), std::string("Inquiry\0", 8));
    EXPECT_EQ(dataWrites(), 0u);
}

TEST_F(BatchWindowTest, SendGivesTheDvdUnitSixteenBytes) {
    currentDrive().ports().deviceBit = ata_device::kSlave;
    std::memcpy(configRecord.batchPackets[0], kInquiry, 16);
    ports_->clear();
    runBatch([this] { backend_->injectKey(kbEnter); });
    EXPECT_EQ(dataWrites(), 8u);
    EXPECT_EQ(ports_->writes[5], (PortWrite{0x1F6, 0xB0, 8}));  // A0h with the device bit
    EXPECT_EQ(ports_->writes[6], (PortWrite{0x1F7, 0xA0, 8}));
    EXPECT_EQ(ports_->writes[7], (PortWrite{kBase, 0x0012, 16}));
    EXPECT_EQ(ports_->writes[9], (PortWrite{kBase, 0x0024, 16}));
    // The unit took the packet and offers the 36 bytes of the answer.
    waitNotBusy();
    EXPECT_TRUE(status() & 0x08);
    EXPECT_EQ(inportb(kBase + 2) & 0x03, 0x02);  // data to the host
    EXPECT_EQ(inportb(kBase + 4), 36);
}

TEST_F(BatchWindowTest, PaddedSendIs512Bytes) {
    currentDrive().ports().deviceBit = ata_device::kSlave;
    configRecord.packetLength = 1;
    std::memcpy(configRecord.batchPackets[0], kInquiry, 16);
    ports_->clear();
    runBatch([this] { backend_->injectKey(kbEnter); });
    EXPECT_EQ(dataWrites(), 256u);
    for (size_t i = 7 + 8; i < ports_->writes.size(); ++i) {
        ASSERT_EQ(ports_->writes[i].value, 0) << i;
    }
}

TEST_F(BatchWindowTest, DiskThatDoesNotAskForThePacketGetsNothing) {
    ports_->clear();
    runBatch([this] { backend_->injectKey(kbEnter); });
    reply([this] { backend_->injectKey(kbEnter); });
    pump();
    EXPECT_TRUE(modalShowed("Винт не поднял DRQ"));
    EXPECT_EQ(dataWrites(), 0u);
}

TEST_F(BatchWindowTest, AbandonedWaitSendsNoPacket) {
    currentDrive().ports().deviceBit = ata_device::kSlave;
    configRecord.bsyTimeout = 0;
    ports_->clear();
    reply([this] { backend_->injectKey(kbEnter); });  // "Послать"
    reply([this] { backend_->injectKey(kbEnter); });  // "Прервать выполнение команды"
    command(cmBatchCommands);
    EXPECT_TRUE(modalShowed("Ожидание BSY"));
    EXPECT_FALSE(modalShowed("Винт не поднял DRQ"));
    EXPECT_EQ(dataWrites(), 0u);
}

}  // namespace
