/*
 * Checks the routines that move words and 512-byte blocks between memory and the ATA data port.
 * Each test first sets how many words the drive shows DRQ for, then calls the routines and
 * compares the value returned with the buffer or with the drive's log of words and string
 * transfers.
 */
#include "ata/ata_transfer.h"

#include <gtest/gtest.h>

#include <vector>

#include "ata/ata_test_machine.h"
#include "ata/channel.h"
#include "ata/fake_ata_channel.h"
#include "ata/fake_channel_test.h"
#include "services/config.h"

namespace {

using AtaTransferTest = FakeChannelTest;

TEST_F(AtaTransferTest, ReadDataTakesWordsWhileDrqAndLowByteFirst) {
    drive_.drqWords = 3;
    drive_.nextWord = 0x1234;
    std::vector<uint8_t> buffer(16, 0xEE);
    // Three words, 1234h to 1236h, make six bytes; the EEh filler shows that nothing past them was
    // touched.
    EXPECT_EQ(ataReadData(buffer.data(), buffer.size()), 6u);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{0x34, 0x12, 0x35, 0x12, 0x36, 0x12, 0xEE, 0xEE, 0xEE,
                                            0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(AtaTransferTest, DrqThatNeverDropsStopsAtTheCapacity) {
    drive_.drqWords = FakeAtaChannel::kEndless;
    std::vector<uint8_t> buffer(513, 0xEE);
    // 511 bytes hold 255 whole words, so byte 510 keeps its filler.
    EXPECT_EQ(ataReadData(buffer.data(), 511), 510u);  // whole words only
    EXPECT_EQ(buffer[510], 0xEE);
    std::vector<uint8_t> source(512, 0x5A);
    EXPECT_EQ(ataWriteData(source.data(), source.size()), 512u);
    EXPECT_EQ(drive_.written.size(), 256u);
}

TEST_F(AtaTransferTest, WriteDataSendsWhileTheDriveAsks) {
    drive_.drqWords = 2;
    const uint8_t source[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(ataWriteData(source, sizeof source), 4u);
    EXPECT_EQ(drive_.written, (std::vector<uint16_t>{0x0201, 0x0403}));
}

TEST_F(AtaTransferTest, Blocks32MoveWholeBlocksOnly) {
    drive_.drqWords = FakeAtaChannel::kEndless;
    drive_.nextWord = 0;
    std::vector<uint8_t> buffer(1024 + 100, 0xEE);
    // 1124 bytes are two blocks and 100 bytes over. The 1 returned means success, not a count; the
    // drive counts one string transfer per block.
    EXPECT_EQ(ataReadBlocks32(buffer.data(), 1024 + 100), 1);
    EXPECT_EQ(drive_.stringTransfers, 2u);
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(buffer[2], 0x01);     // word 1
    EXPECT_EQ(buffer[1023], 0x01);  // high byte of word 511 (01FFh)
    EXPECT_EQ(buffer[1024], 0xEE);  // the partial block is not read
    EXPECT_EQ(ataSkipBlocks32(3), 1);
    EXPECT_EQ(drive_.stringTransfers, 5u);
}

TEST_F(AtaTransferTest, WriteBlocks32SendsLittleEndianWords) {
    drive_.drqWords = FakeAtaChannel::kEndless;
    std::vector<uint8_t> source(512);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(ataWriteBlocks32(source.data(), source.size()), 1);
    ASSERT_EQ(drive_.written.size(), 256u);
    EXPECT_EQ(drive_.written[0], 0x0100);
    // The source bytes repeat every 256, so word 255 is made of bytes 510 and 511, FEh and FFh.
    EXPECT_EQ(drive_.written[255], 0xFFFE);
}

}  // namespace
