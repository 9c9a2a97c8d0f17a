/*
 * Exercises blocks of extended memory and the registry that tracks them, on a simulated machine
 * whose driver counts free memory, handles and move calls. Creating a block takes a registry slot
 * and asks the driver for memory; reads and writes then go through driver moves. The tests compare
 * the counters before and after an action to see whether the driver was reached at all. Blocks
 * that get a slot are made with new and left to xmsReleaseAll, while those expected to fail live
 * on the stack.
 */
#include "xms/xms_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "ata/ata_test_machine.h"

namespace {

class XmsBlockTest : public ::testing::Test {
  protected:
    void SetUp() override { xmsInitRegistry(); }
    // This runs while machine_ still exists, so the blocks can give their handles back to its
    // driver.
    void TearDown() override { xmsReleaseAll(); }

    platform::XmsDriver& driver() { return machine_.xms(); }
    AtaTestMachine machine_;
};

TEST_F(XmsBlockTest, AllocationTakesTheLowestSlotAndFreeGivesItBack) {
    const uint32_t freeBefore = driver().freeKb();
    auto* a = new XmsBlock(4);
    auto* b = new XmsBlock(4);
    ASSERT_TRUE(a->allocated && b->allocated);
    EXPECT_EQ(a->slot, 0);
    EXPECT_EQ(b->slot, 1);
    EXPECT_EQ(xmsRegistry[1], b);
    EXPECT_EQ(driver().freeKb(), freeBefore - 8);

    // This opens a hole at slot 0 while b keeps slot 1, and the next block must fill the hole
    // instead of taking slot 2.
    delete a;
    EXPECT_EQ(xmsRegistry[0], nullptr);
    auto* c = new XmsBlock(1);
    EXPECT_EQ(c->slot, 0);
    xmsReleaseAll();
    EXPECT_EQ(driver().freeKb(), freeBefore);
    EXPECT_EQ(driver().handlesInUse(), 0u);
    for (XmsBlock* entry : xmsRegistry) EXPECT_EQ(entry, nullptr);
    xmsReleaseAll();  // nothing left: nothing happens
    EXPECT_EQ(driver().freeKb(), freeBefore);
}

TEST_F(XmsBlockTest, SeventeenthBlockGetsNoSlotAndAsksNothing) {
    for (int i = 0; i < kXmsRegistrySlots; ++i) ASSERT_TRUE((new XmsBlock(1))->allocated);
    // The count is taken with the registry full. If it stays the same, the extra block was turned
    // away before any memory was requested.
    const unsigned handles = driver().handlesInUse();
    XmsBlock extra(1);
    EXPECT_EQ(extra.allocated, 0);
    EXPECT_EQ(extra.slot, -1);
    EXPECT_EQ(driver().handlesInUse(), handles);
}

TEST_F(XmsBlockTest, RefusedAllocationKeepsTheErrorAndTheSlotFree) {
    driver().failNextAllocations(1, platform::xms_error::kOutOfMemory);
    XmsBlock refused(1);
    EXPECT_EQ(refused.allocated, 0);
    EXPECT_EQ(refused.lastError, platform::xms_error::kOutOfMemory);
    EXPECT_EQ(xmsRegistry[0], nullptr);
    // A block without memory reads as 0 and ignores writes, and the unchanged move count shows
    // that both stop before the driver.
    const uint64_t moves = driver().moveCalls();
    EXPECT_EQ(refused.readWord(0), 0);
    refused.writeWord(0, 1);
    EXPECT_EQ(driver().moveCalls(), moves);  // nothing reaches the driver
}

TEST_F(XmsBlockTest, NoDriverNoMemory) {
    driver().setInstalled(false);
    XmsBlock block(1);
    EXPECT_EQ(block.allocated, 0);
    EXPECT_EQ(block.readByte(0), 0);
}

TEST_F(XmsBlockTest, WordsAreLittleEndianAndBytesChangeAlone) {
    auto* block = new XmsBlock(1);
    // The words are 0x1100, 0x3300, 0x5500 and 0x7700. With the low byte first, the even bytes are
    // 0 and the odd ones 0x11, 0x33, 0x55 and 0x77.
    for (uint32_t i = 0; i < 8; i += 2)
        block->writeWord(i, static_cast<uint16_t>(0x1100 * (i + 1)));
    EXPECT_EQ(block->readByte(0), 0x00);
    EXPECT_EQ(block->readByte(1), 0x11);
    // XMS moves only even lengths, so a single byte has to be changed within a larger unit. Bytes
    // 4 and 6 are read to see that neither neighbour was disturbed.
    block->writeByte(5, 0xAB);
    EXPECT_EQ(block->readByte(4), 0x00);
    EXPECT_EQ(block->readByte(5), 0xAB);
    EXPECT_EQ(block->readByte(6), 0x00);
    EXPECT_EQ(block->readByte(7), 0x77);
    // Byte 3 is 0x33 and becomes the low half; byte 4 is 0x00 and becomes the high half.
    EXPECT_EQ(block->readWord(3), 0x0033);  // an odd offset reads across words
}

TEST_F(XmsBlockTest, BlockMovesWordByWordAndOddCountsStayInTheBuffer) {
    auto* block = new XmsBlock(1);
    const uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    const uint64_t before = driver().moveCalls();
    block->writeBlock(10, source, 6);
    // Six bytes take three moves of one word each.
    EXPECT_EQ(driver().moveCalls() - before, 3u);

    // The 0xEE filler reveals any byte written beyond the requested count.
    uint8_t out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    const uint64_t mid = driver().moveCalls();
    block->readBlock(10, out, 6);
    EXPECT_EQ(driver().moveCalls() - mid, 3u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0xEE, 0xEE}));

    uint8_t odd[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // The third byte is half of a word, and the other half must not be stored in odd[3].
    block->readBlock(10, odd, 3);
    EXPECT_EQ(std::vector<uint8_t>(odd, odd + 4), (std::vector<uint8_t>{1, 2, 3, 0xEE}));
    const uint8_t three[3] = {9, 9, 9};
    block->writeBlock(10, three, 3);
    // Offset 13 still holds source[3], the value 4 from the first write.
    EXPECT_EQ(block->readByte(13), 4);  // the byte after the third is untouched
}

TEST_F(XmsBlockTest, TheLastByteIsReachableAndThePastEndIsNot) {
    auto* block = new XmsBlock(1);
    // A block of 1 KB has offsets 0 to 1023. A word read at 1023 would also need byte 1024, so it
    // gives 0 although byte 1023 holds 0x42.
    block->writeByte(1023, 0x42);
    EXPECT_EQ(block->readByte(1023), 0x42);
    EXPECT_EQ(block->readWord(1023), 0);  // would cross the end
    block->writeWord(1024, 0xFFFF);
    EXPECT_EQ(block->readByte(1022), 0x00);
}

}  // namespace
