// READ/WRITE MULTIPLE and their block size (SET MULTIPLE MODE, IDENTIFY words 47 and 59), and the
// CHS translation of INITIALIZE DEVICE PARAMETERS (words 53-58): DRQ blocks, status and error
// bits, and the IDENTIFY words before and after.
#include <string>
#include <vector>

#include "sim/medium.h"
#include "sim_fixture.h"

namespace simtest {
namespace {

class MultipleTest : public SimFixture {
  protected:
    std::vector<uint8_t> identify() {
        issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
        return readBlock();
    }
    // A command that moves no data: its final status.
    uint8_t run(uint8_t command, uint8_t count, uint8_t device = 0xA0) {
        issue(0x1F0, 0, count, 0, 0, 0, device, command);
        return waitReady();
    }
    // The drive raises INTRQ when a block is ready for the host and when the command ends, so
    // the host's side of a block ends where the interrupt comes (the alternate status register is
    // read to let the drive move on without acknowledging it).
    bool blockEnded() {
        uint8_t s = inportb(0x3F6);
        return !(s & 0x08) || pc().channel(0x1F0)->interruptAsserted();
    }
    // Reads DRQ blocks until the command ends: the sectors of each block and what they hold.
    std::vector<unsigned> readBlocks(std::vector<uint8_t>* data) {
        std::vector<unsigned> blocks;
        while (waitReady() & 0x08) {  // the status read acknowledges the interrupt
            unsigned words = 0;
            do {
                uint16_t w = inport(0x1F0);
                data->push_back(static_cast<uint8_t>(w));
                data->push_back(static_cast<uint8_t>(w >> 8));
                ++words;
            } while (!blockEnded());
            EXPECT_TRUE(pc().channel(0x1F0)->interruptAsserted()) << "block " << blocks.size();
            EXPECT_EQ(words % 256, 0u);
            blocks.push_back(words / 256);
        }
        return blocks;
    }
    // Writes `sectors` sectors of `fill` block by block: the sectors each DRQ block took.
    std::vector<unsigned> writeBlocks(unsigned sectors, uint8_t fill) {
        std::vector<unsigned> blocks;
        unsigned sent = 0;
        while ((waitReady() & 0x08) && sent < sectors * 256) {
            unsigned words = 0;
            do {
                outport(0x1F0, static_cast<uint16_t>(fill << 8 | fill));
                ++words;
                ++sent;
            } while (!blockEnded() && sent < sectors * 256);
            EXPECT_TRUE(pc().channel(0x1F0)->interruptAsserted()) << "block " << blocks.size();
            blocks.push_back(words / 256);
        }
        return blocks;
    }
    // A CHS read of (cylinder, head, sector): the LBA the drive took it for, from the sector's
    // pattern, or -1 when it failed (the error register tells why).
    int64_t chsRead(unsigned cylinder, unsigned head, unsigned sector) {
        issue(0x1F0, 0, 1, static_cast<uint8_t>(sector), static_cast<uint8_t>(cylinder),
              static_cast<uint8_t>(cylinder >> 8), static_cast<uint8_t>(0xA0 | head), 0x20);
        uint8_t s = waitReady();
        if (!(s & 0x08)) return -1;
        std::vector<uint8_t> block = readBlock();
        int64_t lba = 0;
        for (int i = 7; i >= 0; --i) lba = lba << 8 | block[i];
        return lba;
    }
    void expectPattern(const std::vector<uint8_t>& data, uint64_t firstLba) {
        std::vector<uint8_t> expected(512);
        for (size_t i = 0; i * 512 < data.size(); ++i) {
            sim::patternSector(firstLba + i, expected.data());
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data.begin() + i * 512))
                << "sector " << firstLba + i;
        }
    }
};

TEST_F(MultipleTest, SetMultipleModeTakesTheBlockSizesOfWord47) {
    boot(quickDrive());
    auto id = identify();
    EXPECT_EQ(word(id, 47), 0x8010);  // up to 16 sectors per block
    EXPECT_EQ(word(id, 59), 0x0000);  // multiple mode is off at power on
    struct Case {
        uint8_t count;
        bool accepted;
        uint16_t word59;  // afterwards, when 8 was set before
    };
    const Case cases[] = {
        {1, true, 0x0101},   {2, true, 0x0102},   {8, true, 0x0108},
        {16, true, 0x0110},  {0, true, 0x0000},   {3, false, 0x0000},
        {12, false, 0x0000}, {32, false, 0x0000}, {255, false, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.count));
        ASSERT_EQ(run(0xC6, 8), 0x50);
        uint8_t s = run(0xC6, c.count);
        EXPECT_EQ(s, c.accepted ? 0x50 : 0x51);
        EXPECT_EQ(error(), c.accepted ? 0x00 : 0x04);
        EXPECT_EQ(word(identify(), 59), c.word59);
    }
}

TEST_F(MultipleTest, OlderDrivesAndProfilesChooseTheBlockSize) {
    struct Case {
        const char* extra;
        uint16_t word47;
        uint8_t largest;  // a block size SET MULTIPLE MODE takes, 0: none
    };
    const Case cases[] = {
        {"ata-version 4", 0x8010, 16},
        {"ata-version 3", 0x8000, 0},
        {"multiple none", 0x8000, 0},
        {"multiple 128", 0x8080, 128},
        {"ata-version 3\nmultiple 2", 0x8002, 2},
        {"identify-word 47 8006", 0x8006, 6},  // the drive's own size need not be a power of 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        boot(quickDrive(c.extra));
        EXPECT_EQ(word(identify(), 47), c.word47);
        if (c.largest == 0) {
            EXPECT_EQ(run(0xC6, 1), 0x51);
            EXPECT_EQ(error(), 0x04);
            EXPECT_EQ(run(0xC4, 1), 0x51);  // and READ MULTIPLE has nothing to go by
        } else {
            EXPECT_EQ(run(0xC6, c.largest), 0x50);
            EXPECT_EQ(word(identify(), 59), 0x0100 | c.largest);
        }
        TearDown();
    }
}

TEST_F(MultipleTest, MultipleCommandsAbortUntilAMultipleCountIsSet) {
    boot(quickDrive());
    for (uint8_t command : {0xC4, 0xC5}) {
        SCOPED_TRACE(int(command));
        issue28(0x1F0, command, 100, 4);
        EXPECT_EQ(waitReady(), 0x51);  // no DRQ
        EXPECT_EQ(error(), 0x04);
    }
    ASSERT_EQ(run(0xC6, 4), 0x50);
    ASSERT_EQ(run(0xC6, 0), 0x50);  // and off again
    issue28(0x1F0, 0xC4, 100, 4);
    EXPECT_EQ(waitReady(), 0x51);
}

TEST_F(MultipleTest, ReadMultipleDeliversBlocksOfTheMultipleCount) {
    boot(quickDrive());
    ASSERT_EQ(run(0xC6, 4), 0x50);
    struct Case {
        uint32_t lba;
        uint8_t count;
        std::vector<unsigned> blocks;
    };
    const Case cases[] = {
        {100, 10, {4, 4, 2}},
        {7, 4, {4}},
        {50, 3, {3}},
        {0, 0, std::vector<unsigned>(64, 4)},  // 0 is 256 sectors
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lba);
        issue28(0x1F0, 0xC4, c.lba, c.count);
        std::vector<uint8_t> data;
        EXPECT_EQ(readBlocks(&data), c.blocks);
        EXPECT_EQ(status(), 0x50);
        expectPattern(data, c.lba);
    }
}

TEST_F(MultipleTest, ReadMultipleStopsBeforeTheBlockWithTheBadSector) {
    boot(quickDrive("defect unc 106"));
    ASSERT_EQ(run(0xC6, 4), 0x50);
    issue28(0x1F0, 0xC4, 100, 10);
    std::vector<uint8_t> data;
    EXPECT_EQ(readBlocks(&data), std::vector<unsigned>{4});  // 100-103; 104-107 holds 106
    EXPECT_EQ(status(), 0x51);
    EXPECT_EQ(error(), 0x40);
    EXPECT_EQ(lba28(), 106u);
    expectPattern(data, 100);
}

TEST_F(MultipleTest, WriteMultipleTakesBlocksOfTheMultipleCount) {
    boot(quickDrive("defect idnf 2005"));
    ASSERT_EQ(run(0xC6, 8), 0x50);
    issue28(0x1F0, 0xC5, 500, 12);
    EXPECT_EQ(writeBlocks(12, 0x5A), (std::vector<unsigned>{8, 4}));
    EXPECT_EQ(status(), 0x50);
    issue28(0x1F0, 0x20, 500, 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(readBlock(), std::vector<uint8_t>(512, 0x5A)) << i;
    EXPECT_EQ(waitReady(), 0x50);

    // A sector that cannot be found stops the write there; the ones before it are written.
    issue28(0x1F0, 0xC5, 2000, 12);
    EXPECT_EQ(writeBlocks(12, 0xA5), std::vector<unsigned>{8});
    EXPECT_EQ(status(), 0x51);
    EXPECT_EQ(error(), 0x10);
    EXPECT_EQ(lba28(), 2005u);
    issue28(0x1F0, 0x20, 2004, 1);
    EXPECT_EQ(readBlock(), std::vector<uint8_t>(512, 0xA5));
    issue28(0x1F0, 0x20, 2006, 1);
    EXPECT_NE(readBlock(), std::vector<uint8_t>(512, 0xA5));
}

TEST_F(MultipleTest, ExtFormsReachBeyondTwentyEightBitsOnLba48DrivesOnly) {
    boot(quickDrive("lba48 yes", 0x20000000));
    ASSERT_EQ(run(0xC6, 16), 0x50);
    const uint64_t lba = 0x10000000 - 8;  // across the 28-bit boundary
    issue48(0x1F0, 0x39, lba, 20);
    EXPECT_EQ(writeBlocks(20, 0x3C), (std::vector<unsigned>{16, 4}));
    EXPECT_EQ(status(), 0x50);
    issue48(0x1F0, 0x29, lba, 20);
    std::vector<uint8_t> data;
    EXPECT_EQ(readBlocks(&data), (std::vector<unsigned>{16, 4}));
    EXPECT_EQ(data, std::vector<uint8_t>(20 * 512, 0x3C));
    TearDown();

    boot(quickDrive());
    ASSERT_EQ(run(0xC6, 16), 0x50);
    for (uint8_t command : {0x29, 0x39}) {
        issue48(0x1F0, command, 0, 1);
        EXPECT_EQ(waitReady(), 0x51) << int(command);
        EXPECT_EQ(error(), 0x04);
    }
}

using ChsTest = MultipleTest;

TEST_F(ChsTest, InitializeDeviceParametersSetsTheCurrentTranslation) {
    boot(quickDrive("defect unc 999935"));  // 1000000 sectors
    auto id = identify();
    EXPECT_EQ(word(id, 53) & 1, 1);
    EXPECT_EQ(word(id, 54), 992);  // 1000000 / (16 x 63)
    EXPECT_EQ(word(id, 55), 16);
    EXPECT_EQ(word(id, 56), 63);
    EXPECT_EQ(word(id, 57) | word(id, 58) << 16, 992 * 16 * 63);
    EXPECT_EQ(chsRead(2, 3, 4), (2 * 16 + 3) * 63 + 3);

    ASSERT_EQ(run(0x91, 32, 0xA3), 0x50);  // 4 heads, 32 sectors per track
    id = identify();
    EXPECT_EQ(word(id, 53) & 1, 1);
    EXPECT_EQ(word(id, 54), 7812);  // 1000000 / 128
    EXPECT_EQ(word(id, 55), 4);
    EXPECT_EQ(word(id, 56), 32);
    EXPECT_EQ(word(id, 57) | word(id, 58) << 16, 7812 * 128);
    EXPECT_EQ(word(id, 1), 992);  // the default translation stays as it was
    EXPECT_EQ(word(id, 3), 16);
    EXPECT_EQ(word(id, 6), 63);

    struct Case {
        unsigned cylinder, head, sector;
        int64_t lba;  // -1: IDNF
    };
    const Case cases[] = {
        {0, 0, 1, 0},          {2, 3, 4, (2 * 4 + 3) * 32 + 3},
        {7811, 3, 31, 999934}, {0, 0, 33, -1},
        {0, 4, 1, -1},         {0, 0, 0, -1},
        {7812, 0, 1, -1},  // beyond the cylinders of the translation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cylinder << "/" << c.head << "/" << c.sector);
        EXPECT_EQ(chsRead(c.cylinder, c.head, c.sector), c.lba);
        if (c.lba < 0) {
            EXPECT_EQ(error(), 0x10);
        }
    }
    // A failing CHS command reports where it stopped in the same translation.
    issue(0x1F0, 0, 2, 31, 0x83, 0x1E, 0xA3, 0x20);  // cylinder 7811, head 3, sector 31
    expectPattern(readBlock(), 999934);
    EXPECT_EQ(waitReady(), 0x51);
    EXPECT_EQ(error(), 0x40);
    EXPECT_EQ(inportb(0x1F3), 32);  // sector
    EXPECT_EQ(inportb(0x1F4) | inportb(0x1F5) << 8, 7811);
    EXPECT_EQ(inportb(0x1F6) & 0x0F, 3);
}

TEST_F(ChsTest, AnUnusableTranslationFailsEveryChsAddressUntilAGoodOne) {
    boot(quickDrive());
    ASSERT_EQ(run(0x91, 0, 0xAF), 0x50);  // 0 sectors per track
    auto id = identify();
    EXPECT_EQ(word(id, 53) & 1, 0);
    for (unsigned w = 54; w <= 58; ++w) EXPECT_EQ(word(id, w), 0) << w;
    EXPECT_EQ(chsRead(0, 0, 1), -1);
    EXPECT_EQ(error(), 0x10);
    issue28(0x1F0, 0x20, 77, 1);  // LBA addressing does not need a translation
    expectPattern(readBlock(), 77);

    ASSERT_EQ(run(0x91, 63, 0xAF), 0x50);
    EXPECT_EQ(word(identify(), 53) & 1, 1);
    EXPECT_EQ(chsRead(1, 0, 1), 16 * 63);
}

TEST_F(ChsTest, SettingsLastUntilPowerOnOrARevertingReset) {
    boot(quickDrive());
    auto reset = [&] {
        outportb(0x3F6, 0x04);
        outportb(0x3F6, 0x00);
        waitReady();
    };
    auto set = [&] {
        ASSERT_EQ(run(0xC6, 8), 0x50);
        ASSERT_EQ(run(0x91, 17, 0xA7), 0x50);
    };
    auto expectSet = [&](bool set) {
        auto id = identify();
        EXPECT_EQ(word(id, 59), set ? 0x0108 : 0x0000);
        EXPECT_EQ(word(id, 55), set ? 8 : 16);
        EXPECT_EQ(word(id, 56), set ? 17 : 63);
    };
    set();
    reset();
    expectSet(true);  // a soft reset keeps them
    drive().powerOn();
    expectSet(false);
    set();
    issue(0x1F0, 0xCC, 0, 0, 0, 0, 0xA0, 0xEF);  // revert to the defaults on reset
    ASSERT_EQ(waitReady(), 0x50);
    reset();
    expectSet(false);
}

TEST_F(ChsTest, AProfileMayTakeInitializeDeviceParametersAway) {
    boot(quickDrive("initialize-parameters no"));
    EXPECT_EQ(run(0x91, 32, 0xA3), 0x51);
    EXPECT_EQ(error(), 0x04);
    EXPECT_EQ(word(identify(), 56), 63);
}

}  // namespace
}  // namespace simtest
