// The exchange buffer on the virtual PC: receiving and sending through the data register,
// bounded by the buffer and by the BSY wait, files of odd sizes, and both fills.
#include "services/exchange_buffer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/pc.h"
#include "regs/exchange_buffer_fill.h"
#include "regs/register_window.h"
#include "regs/register_window_commands.h"
#include "regs/register_window_state.h"
#include "regs_fixture.h"
#include "services/config.h"
#include "tv/checkboxes.h"
#include "tv/keys.h"
#include "tv/radiobuttons.h"
#include "view_finder.h"
#include "xms/xms_block.h"

namespace {

constexpr uint8_t kReadSectors = 0x20, kWriteSectors = 0x30, kReadSectorsExt = 0x24,
                  kIdentify = 0xEC;
// Bit 3 of the ATA status register, set while the drive has data to hand over or is waiting for
// data.
constexpr uint8_t kDrq = 0x08;

// Tests set up a drive transfer with issue(), start the receive or send with a key or a window
// command, then compare the block, its length and the logged port writes with what the drive
// should have given or taken. Replies to dialogs have to be queued before the key or command that
// opens them, because the dialog runs inside that call.
class ExchangeBufferTest : public RegsFixture {
  protected:
    void SetUp() override {
        RegsFixture::SetUp();
        openWindow();
    }
    XmsBlock& block(int n = 0) { return *exchangeBuffer.blocks[n]; }
    uint32_t length(int n = 0) { return exchangeBuffer.bufferLength[n]; }
    // Reads from the block whatever its recorded length, so a test can also look at bytes past the
    // end of the buffer.
    std::string bytes(int n, uint32_t count) {
        std::string out(count, '\0');
        block(n).readBlock(0, out.data(), count);
        return out;
    }
    // Fills the block directly and sets the length to match, bypassing the window. Odd sizes are
    // allowed, and the saving test relies on that.
    void setBytes(int n, const std::string& data) {
        block(n).writeBlock(0, data.data(), data.size());
        exchangeBuffer.bufferLength[n] = static_cast<uint32_t>(data.size());
    }
    // A sector as the drive gives it, read with plain 16-bit accesses.
    std::string readSector(uint32_t lba) {
        // The sector number is split over three registers: 1234 is 0x04D2, so they get 0xD2, 0x04
        // and 0. Device value 0xE0 selects LBA addressing with the top four address bits zero,
        // which limits this helper to sectors below 0x1000000.
        issue(0, 1, static_cast<uint8_t>(lba), static_cast<uint8_t>(lba >> 8),
              static_cast<uint8_t>(lba >> 16), 0xE0, kReadSectors);
        std::string out;
        // 256 words make one 512-byte sector. The low byte of each word comes first on the disk.
        for (int i = 0; i < 256; ++i) {
            const uint16_t w = inport(kBase);
            out += static_cast<char>(w & 0xFF);
            out += static_cast<char>(w >> 8);
        }
        waitNotBusy();
        return out;
    }
    void setSwap(bool on) {
        // The value is a bit mask of the boxes, so `true` becomes 1 and ticks the first one. It
        // replaces the state of the whole cluster.
        ushort value = on;
        nthView<TCheckBoxes>(registerWindow, 2)->setData(&value);
    }
    // Because 7 is odd, all 256 byte values appear before the sequence repeats. The seed shifts
    // it: seed 3 starts with 3, 10, 17.
    static std::string pattern(size_t n, int seed = 0) {
        std::string out(n, '\0');
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>((i * 7 + seed) & 0xFF);
        return out;
    }
    // Counts 16-bit writes to the data register in the log. Clear the log just before the send, or
    // earlier transfers are counted too.
    size_t dataWrites() {
        size_t n = 0;
        for (const PortWrite& w : ports_->writes) n += w.port == kBase && w.bits == 16;
        return n;
    }
};

TEST_F(ExchangeBufferTest, ReceivingASectorTakes512BytesAndShowsTheLength) {
    // The reference copy uses up the drive's data, so the same read is issued again for the buffer
    // to receive.
    const std::string sector = readSector(1234);
    issue(0, 1, 1234 & 0xFF, 1234 >> 8, 0, 0xE0, kReadSectors);
    press('r');
    EXPECT_EQ(length(), 512u);
    EXPECT_EQ(bytes(0, 512), sector);
    EXPECT_FALSE(status() & kDrq);
    EXPECT_NE(screenText(16, 17, 9).find("   512"), std::string::npos) << screenDump();
}

TEST_F(ExchangeBufferTest, SwapFlagExchangesTheBytesOfEachWord) {
    const std::string sector = readSector(7);
    setSwap(true);
    issue(0, 1, 7, 0, 0, 0xE0, kReadSectors);
    command(cmReceiveBuffer);
    ASSERT_EQ(length(), 512u);
    const std::string got = bytes(0, 512);
    // Each pair is compared crosswise: byte 0 received must be byte 1 of the sector, and the other
    // way round.
    for (size_t i = 0; i < 512; i += 2) {
        ASSERT_EQ(got[i], sector[i + 1]) << i;
        ASSERT_EQ(got[i + 1], sector[i]) << i;
    }
}

TEST_F(ExchangeBufferTest, ReceiveWithoutDrqSaysSoAndKeepsTheBuffer) {
    // No command has been issued, so the drive has nothing to offer and DRQ is clear.
    setBytes(0, "keep");
    reply([this] { backend_->injectKey(kbEnter); });
    command(cmReceiveBuffer);
    EXPECT_TRUE(modalShowed("Hет DRQ"));
    EXPECT_EQ(length(), 4u);
}

TEST_F(ExchangeBufferTest, ReceiveStopsAtTheCapacityWithDrqStillSet) {
    // 2048 sectors: a megabyte on offer, twice what the buffer holds.
    for (int reg = 1; reg <= 5; ++reg) {
        // In a 48-bit command each of these registers holds two bytes, and a second write pushes
        // the first into the high half. The count gets 0x08 and then 0x00, which is 0x0800 = 2048;
        // the other registers are zero in both halves.
        outportb(static_cast<uint16_t>(kBase + reg), reg == 2 ? 0x08 : 0);  // previous byte
        outportb(static_cast<uint16_t>(kBase + reg), 0);
    }
    outportb(kBase + 6, 0xE0);
    outportb(kBase + 7, kReadSectorsExt);
    waitNotBusy();
    reply([this] { backend_->injectKey(kbEnter); });
    command(cmReceiveBuffer);
    EXPECT_TRUE(modalShowed("Буфер переполнен :("));
    EXPECT_EQ(length(), ExchangeBuffer::kCapacity);
    EXPECT_TRUE(status() & kDrq);
}

TEST_F(ExchangeBufferTest, AbandonedBsyWaitStopsTheReceiveAndKeepsWhatCame) {
    configRecord.bsyTimeout = 0;  // every wait offers the dialog at once
    issue(0, 1, 0, 0, 0, 0xE0, kIdentify);
    reply([this] { backend_->injectKey(kbEnter); });  // "Прервать выполнение команды" is preset
    command(cmReceiveBuffer);
    EXPECT_TRUE(modalShowed("Ожидание BSY"));
    // One word arrives before the wait is given up. The other 510 bytes of the IDENTIFY data stay
    // with the drive, which is why DRQ is still set.
    EXPECT_EQ(length(), 2u);
    EXPECT_TRUE(status() & kDrq);
}

TEST_F(ExchangeBufferTest, SendingStopsWhenTheBufferIsUsedUpWithDrqStillSet) {
    setBytes(0, pattern(512));
    issue(0, 2, 50, 0, 0, 0xE0, kWriteSectors);  // the drive wants 1024 bytes
    ports_->clear();
    press('s');
    // 512 bytes go out as 256 words, which is just the first of the two sectors.
    EXPECT_EQ(dataWrites(), 256u);
    // The drive is busy after taking a full sector. Reading the status before that ends could miss
    // the DRQ for the second one.
    waitNotBusy();
    EXPECT_TRUE(status() & kDrq);
}

TEST_F(ExchangeBufferTest, SendingStopsWhenTheDriveHasHadEnough) {
    setBytes(0, pattern(1024, 3));
    issue(0, 1, 60, 0, 0, 0xE0, kWriteSectors);  // the drive wants 512 bytes
    ports_->clear();
    command(cmSendBuffer);
    // Only 256 of the 512 words in the buffer are sent, because the drive drops DRQ after its
    // single sector.
    EXPECT_EQ(dataWrites(), 256u);
    waitNotBusy();
    EXPECT_FALSE(status() & kDrq);
    // Reading the sector back shows that the first half of the buffer reached the disk with its
    // byte order unchanged.
    EXPECT_EQ(readSector(60), pattern(1024, 3).substr(0, 512));
}

TEST_F(ExchangeBufferTest, SendingWithoutDrqSendsNothing) {
    setBytes(0, pattern(512));
    ports_->clear();
    command(cmSendBuffer);
    EXPECT_EQ(dataWrites(), 0u);
    // Unlike a receive, a send without DRQ ends with no message box.
    EXPECT_TRUE(modalScreens().empty());
}

TEST_F(ExchangeBufferTest, LoadingAnOddSizedFileCountsWholeWords) {
    // Five bytes hold two whole words, so the length becomes 4 and the "E" is not counted.
    writeFile(file("five.bin"), "ABCDE");
    replyText(file("five.bin").string());
    press(kbF5);
    EXPECT_EQ(length(), 4u);
    EXPECT_EQ(bytes(0, 4), "ABCD");
}

TEST_F(ExchangeBufferTest, LoadingTooLongAFileTakesTheFirst512KAndSaysSo) {
    const std::string big = pattern(ExchangeBuffer::kCapacity + 100, 1);
    writeFile(file("big.bin"), big);
    // The replies are used in order: the first answers the file dialog, the second closes the
    // overflow message.
    replyText(file("big.bin").string());
    reply([this] { backend_->injectKey(kbEnter); });
    command(cmLoadBuffer);
    EXPECT_TRUE(modalShowed("Буфер переполнен :("));
    EXPECT_EQ(length(), ExchangeBuffer::kCapacity);
    EXPECT_EQ(static_cast<char>(block().readByte(ExchangeBuffer::kCapacity - 1)),
              big[ExchangeBuffer::kCapacity - 1]);
}

TEST_F(ExchangeBufferTest, LoadingAMissingFileSaysSo) {
    setBytes(0, "keep");
    replyText(file("missing.bin").string());
    reply([this] { backend_->injectKey(kbEnter); });
    command(cmLoadBuffer);
    EXPECT_TRUE(modalShowed("Файл не найден"));
    EXPECT_EQ(length(), 4u);
}

// A FIFO or a device is not read at all (a FIFO would hang the program, /dev/zero is endless),
// and a read-only file is not saved over.
TEST_F(ExchangeBufferTest, NotARegularFileIsRefusedEitherWay) {
    setBytes(0, "keep");
    ASSERT_EQ(::mkfifo(file("pipe.bin").c_str(), 0644), 0);
    for (const std::string& name : {file("pipe.bin").string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        replyText(name);
        reply([this] { backend_->injectKey(kbEnter); });
        command(cmLoadBuffer);
        EXPECT_TRUE(modalShowed("Это не обычный файл"));
        EXPECT_EQ(length(), 4u);
    }
    writeFile(file("ro.bin"), "old");
    ::chmod(file("ro.bin").c_str(), 0444);
    replyText(file("ro.bin").string());
    reply([this] { backend_->injectKey(kbEnter); });
    command(cmSaveBuffer);
    EXPECT_TRUE(modalShowed("Ошибка записи файла"));
    EXPECT_EQ(contentOf(file("ro.bin")), "old");
}

TEST_F(ExchangeBufferTest, SavingWritesWholeWordsAndReplacesTheFile) {
    // The length is rounded up to whole words, so 513 bytes are saved as 514. The extra byte is
    // whatever follows in the block, and so only the first 513 are compared.
    setBytes(0, pattern(513, 9));
    writeFile(file("out.bin"), "old content");
    replyText(file("out.bin").string());
    press(kbF6);
    const std::string saved = contentOf(file("out.bin"));
    ASSERT_EQ(saved.size(), 514u);
    EXPECT_EQ(saved.substr(0, 513), pattern(513, 9));
}

TEST_F(ExchangeBufferTest, SavingAnEmptyBufferSaysSo) {
    reply([this] { backend_->injectKey(kbEnter); });
    command(cmSaveBuffer);
    EXPECT_TRUE(modalShowed("Буфер пуст"));
    EXPECT_EQ(modalScreens().size(), 1u);  // no file dialog after it
}

TEST_F(ExchangeBufferTest, BuffersAreIndependent) {
    setBytes(0, "zero");
    setBytes(1, "one!!!");
    writeFile(file("two.bin"), "22");
    auto* choice = nthView<TRadioButtons>(registerWindow, 0);
    // The radio buttons need the focus before the arrow key can move the choice on to buffer 1,
    // where F5 then loads.
    choice->select();
    press(kbRight);
    replyText(file("two.bin").string());
    press(kbF5);
    EXPECT_EQ(length(1), 2u);
    EXPECT_EQ(bytes(1, 2), "22");
    EXPECT_EQ(length(0), 4u);
    EXPECT_EQ(bytes(0, 4), "zero");
}

// "Создание буфера": the focus starts on the size, the control inserted last; Tab leads on to
// the fill kind and then the fill code.
class CreateBufferTest : public ExchangeBufferTest {
  protected:
    // `refused`: a message box follows the dialog and is closed with Enter.
    void create(bool blocks, const std::string& code, const std::string& size,
                bool refused = false) {
        // The values are captured by copy, since the reply runs later, when the dialog opened by
        // 'c' asks for input.
        reply([this, blocks, code, size] {
            backend_->injectText(size);
            backend_->injectKey(kbTab);
            // Down moves the choice to numbered blocks. Without it the preset fill, a plain code,
            // stays selected.
            if (blocks) backend_->injectKey(kbDown);
            backend_->injectKey(kbTab);
            backend_->injectText(code);
            backend_->injectKey(kbEnter);
        });
        if (refused) reply([this] { backend_->injectKey(kbEnter); });
        press('c');
    }
};

TEST_F(CreateBufferTest, NumberedBlocksCarryTheirNumberAndTheMark) {
    // For numbered blocks the size counts 512-byte blocks, so "2" gives 1024 bytes.
    create(true, "ff", "2");
    ASSERT_EQ(length(), 1024u);
    const std::string got = bytes(0, 1024);
    for (uint32_t n = 0; n < 2; ++n) {
        const std::string b = got.substr(512 * n, 512);
        EXPECT_EQ(b.substr(0, 4), std::string({static_cast<char>(n), 0, 0, 0}));
        EXPECT_EQ(b.substr(16, 8), "* MORV *");
        EXPECT_EQ(b[24], '\0');
        // The fill code takes every byte not used by the number (0 to 3), the mark (16 to 23) or
        // the zero after it (24). The offsets tested lie at the edges of those gaps.
        for (size_t i : {4u, 15u, 25u, 511u}) EXPECT_EQ(static_cast<uint8_t>(b[i]), 0xFF) << i;
    }
}

TEST_F(CreateBufferTest, BlockNumbersAreLittleEndian32Bit) {
    // The last 100 bytes are too few for a block and are left out: 153700 becomes 153600.
    const uint32_t length = fillBufferWithBlocks(block(), 300 * 512 + 100, 0x00);
    EXPECT_EQ(length, 300u * 512);
    // The last block has number 299, or 0x012B, which needs a second byte: 0x2B is stored first,
    // then 0x01.
    const uint32_t at = 299 * 512;
    EXPECT_EQ(block().readByte(at), 299 & 0xFF);
    EXPECT_EQ(block().readByte(at + 1), 299 >> 8);
    EXPECT_EQ(block().readByte(at + 2), 0);
}

TEST_F(CreateBufferTest, SizesAreCheckedAgainstTheCapacity) {
    // 600 blocks are 307200 bytes. 1025 blocks would be 524800 and 524289 is one byte over the
    // capacity of 524288, so both are refused and the earlier length stays.
    create(true, "0", "600");
    EXPECT_EQ(length(), 307200u);
    create(true, "0", "1025", true);
    EXPECT_TRUE(modalShowed("Слишком большой размер"));
    EXPECT_EQ(length(), 307200u);
    create(false, "0", "524289", true);
    EXPECT_EQ(length(), 307200u);
    create(false, "0", "524288");
    EXPECT_EQ(length(), ExchangeBuffer::kCapacity);
}

TEST_F(CreateBufferTest, CodeFillOfAnOddLengthSavesOneByteMore) {
    create(false, "a5", "513");
    ASSERT_EQ(length(), 513u);
    // The fill covers one byte past the odd length, so the byte that saving adds also holds the
    // code.
    EXPECT_EQ(bytes(0, 514), std::string(514, '\xA5'));
    EXPECT_NE(screenText(16, 17, 9).find("   513"), std::string::npos) << screenDump();
    replyText(file("odd.bin").string());
    press(kbF6);
    EXPECT_EQ(contentOf(file("odd.bin")), std::string(514, '\xA5'));
}

TEST_F(CreateBufferTest, CancelChangesNothing) {
    setBytes(0, "same");
    reply([this] { backend_->injectKey(kbEsc); });
    press('c');
    EXPECT_EQ(length(), 4u);
    EXPECT_EQ(bytes(0, 4), "same");
}

}  // namespace
