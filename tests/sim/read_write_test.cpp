// The medium commands: data and addressing, DRQ per block with BSY between blocks, writes that
// read back, 48-bit addresses, CHS, the medium's content and an image file.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "sim/medium.h"
#include "sim_fixture.h"

namespace simtest {
namespace {

using ReadWriteTest = SimFixture;

TEST_F(ReadWriteTest, UnwrittenSectorsHoldTheirDeterministicPattern) {
    boot(quickDrive());
    issue28(0x1F0, 0x20, 4242, 1);
    std::vector<uint8_t> got = readBlock();
    std::vector<uint8_t> expected(512);
    sim::patternSector(4242, expected.data());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got[0] | (got[1] << 8), 4242 & 0xFFFF);
    // Another sector, another content; the same sector, the same content on another machine.
    sim::patternSector(4243, expected.data());
    EXPECT_NE(got, expected);
}

TEST_F(ReadWriteTest, WrittenSectorsReadBack) {
    boot(quickDrive());
    std::vector<uint8_t> a(512), b(512);
    for (int i = 0; i < 512; ++i) {
        a[i] = static_cast<uint8_t>(i);
        b[i] = static_cast<uint8_t>(255 - i);
    }
    issue28(0x1F0, 0x30, 9000, 2);
    writeBlock(a);
    writeBlock(b);
    EXPECT_EQ(waitReady(), 0x50);
    issue28(0x1F0, 0x20, 9000, 2);
    EXPECT_EQ(readBlock(), a);
    EXPECT_EQ(readBlock(), b);
    EXPECT_EQ(waitReady(), 0x50);
}

TEST_F(ReadWriteTest, FortyEightBitCommandsReachBeyondTwentyEightBits) {
    boot(quickDrive("lba48 yes", 0x12345678));
    const uint64_t lba = 0x11000000;
    std::vector<uint8_t> data(512, 0xC3);
    issue48(0x1F0, 0x34, lba, 1);
    writeBlock(data);
    EXPECT_EQ(waitReady(), 0x50);
    issue48(0x1F0, 0x24, lba, 1);
    EXPECT_EQ(readBlock(), data);
    // The 28-bit form of the same address is another sector (bits above 27 are not there).
    issue28(0x1F0, 0x20, static_cast<uint32_t>(lba & 0x0FFFFFFF), 1);
    EXPECT_NE(readBlock(), data);
}

TEST_F(ReadWriteTest, ExtendedCommandsAbortWithoutLba48) {
    boot(quickDrive());
    issue48(0x1F0, 0x24, 10, 1);
    EXPECT_EQ(waitReady(), 0x51);
    EXPECT_EQ(error(), 0x04);
}

TEST_F(ReadWriteTest, IdnfNamesTheFirstSectorBeyondTheMaximum) {
    boot(quickDrive("", 1000));
    issue28(0x1F0, 0x20, 998, 5);
    EXPECT_EQ(waitReady(), 0x51);
    EXPECT_EQ(error(), 0x10);
    EXPECT_EQ(lba28(), 1000u);
    issue28(0x1F0, 0x40, 999, 1);  // the last sector is fine
    EXPECT_EQ(waitReady(), 0x50);
}

TEST_F(ReadWriteTest, ChsAddressesUseTheCurrentGeometry) {
    boot(quickDrive("", 1000000));
    std::vector<uint8_t> data(512, 0x42);
    // Cylinder 2, head 3, sector 4 of 16 heads x 63 sectors = LBA (2*16+3)*63+3.
    issue(0x1F0, 0, 1, 4, 2, 0, 0xA3, 0x30);
    writeBlock(data);
    EXPECT_EQ(waitReady(), 0x50);
    issue28(0x1F0, 0x20, (2 * 16 + 3) * 63 + 3, 1);
    EXPECT_EQ(readBlock(), data);
    issue(0x1F0, 0, 1, 0, 2, 0, 0xA3, 0x20);  // sector 0 does not exist
    EXPECT_EQ(waitReady(), 0x51);
    EXPECT_EQ(error(), 0x10);
}

TEST_F(ReadWriteTest, DrqComesPerBlockWithBsyBetween) {
    boot(quickDrive("zones 1\noverhead 1"));  // 1 MB/s: half a millisecond per sector
    freezeTime();
    issue28(0x1F0, 0x20, 0, 3);
    for (int block = 0; block < 3; ++block) {
        EXPECT_EQ(inportb(0x3F6) & 0x88, 0x80)
            << block;  // busy until the sector is off the platter
        fastForward();
        ASSERT_EQ(waitReady() & 0x08, 0x08) << block;
        freezeTime();
        std::vector<uint32_t> words(128);
        insd(0x1F0, words.data(), 128);
    }
    EXPECT_EQ(inportb(0x3F6), 0x50);
}

TEST_F(ReadWriteTest, AStringReadStopsAtTheBlockBoundary) {
    boot(quickDrive());
    issue28(0x1F0, 0x20, 50, 2);
    waitReady();
    std::vector<uint32_t> words(256, 0);
    insd(0x1F0, words.data(), 256);  // asks for two blocks at once
    EXPECT_EQ(words[0], 50u);
    EXPECT_EQ(words[128], 0xFFFFFFFFu);   // the rest was not driven
    EXPECT_EQ(waitReady() & 0x08, 0x08);  // the second block comes after BSY
}

TEST_F(ReadWriteTest, ZonesMakeTheOuterPartFaster) {
    boot(quickDrive("zones 100 25\noverhead 0\nrpm 7200\nseek 1 8 16", 2000000));
    // A sequential verify (no seek, no rotation) as the drive times it, from its issue to its
    // end: the host's scheduling, which only ever adds to what the host sees, is left out.
    sim::Drive& drive = *pc().drive(0x1F0, 0);
    auto timeRead = [&](uint32_t lba) {
        issue28(0x1F0, 0x40, lba, 0);  // 256 sectors
        waitReady();
        const uint64_t before = drive.commandTimeNs();
        issue28(0x1F0, 0x40, lba + 256, 0);
        waitReady();
        return drive.commandTimeNs() - before;
    };
    uint64_t outer = timeRead(1000), inner = timeRead(1900000);
    // 256 sectors at 100 MB/s take 1.3 ms, at 25 MB/s 5.2 ms.
    EXPECT_GT(inner, outer * 2);
}

TEST_F(ReadWriteTest, ImageFileIsTheMedium) {
    char path[] = "/tmp/sim_image_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> sector(512 * 4);
    for (size_t i = 0; i < sector.size(); ++i) sector[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(write(fd, sector.data(), sector.size()), static_cast<ssize_t>(sector.size()));
    close(fd);
    boot(
        "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
        "[drive primary master]\nlatency none\nimage " +
        std::string(path) + "\n");
    EXPECT_EQ(pc().drive(0x1F0, 0)->address().sectors, 4u);
    issue28(0x1F0, 0x20, 2, 1);
    EXPECT_EQ(readBlock(), std::vector<uint8_t>(sector.begin() + 1024, sector.begin() + 1536));
    std::vector<uint8_t> data(512, 0xEE);
    issue28(0x1F0, 0x30, 1, 1);
    writeBlock(data);
    waitReady();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(static_cast<uint8_t>(file[512]), 0xEE);
    EXPECT_EQ(static_cast<uint8_t>(file[1023]), 0xEE);
    EXPECT_EQ(static_cast<uint8_t>(file[1024]), sector[1024]);
    std::remove(path);
}

TEST_F(ReadWriteTest, StandbySpinsUpOnTheNextMediumCommand) {
    bootOnManualClock(quickDrive("spin-up 3000\noverhead 0"));
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xE0);
    waitReady();
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xE5);
    waitReady();
    EXPECT_EQ(inportb(0x1F2), 0x00);  // standby
    uint64_t before = pc().clock().nowNs();
    issue28(0x1F0, 0x40, 0, 1);
    waitReady();
    const uint64_t took = pc().clock().nowNs() - before;
    EXPECT_GE(took, 3000000000ull);
    EXPECT_LT(took, 3000000000ull + kSeenWithinNs);
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xE5);
    waitReady();
    EXPECT_EQ(inportb(0x1F2), 0xFF);  // active
}

}  // namespace
}  // namespace simtest
