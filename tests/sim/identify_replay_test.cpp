// A drive replayed from a captured IDENTIFY sector answers with that sector as captured (its
// checksum too, right or wrong) until a command changes a word; odd geometry words of any size
// are taken without overflowing the arithmetic that follows them.
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "sim/identify_image.h"
#include "sim_fixture.h"

namespace simtest {
namespace {

class IdentifyReplayTest : public SimFixture {
  protected:
    void TearDown() override {
        SimFixture::TearDown();
        if (!file_.empty()) std::remove(file_.c_str());
    }
    // A 1000000-sector drive with a host protected area, as IDENTIFY would have captured it.
    static sim::IdentifyWords capturedDrive() {
        sim::DriveProfile d;
        d.sectors = 1000000;
        d.hpa = true;
        return sim::buildAtaIdentify(d);
    }
    void replay(const sim::IdentifyWords& words) {
        char name[] = "/tmp/sim_identify_XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        file_ = name;
        std::ofstream out(file_);
        for (unsigned i = 0; i < 256; ++i) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04x%c", words[i], i % 8 == 7 ? '\n' : ' ');
            out << hex;
        }
        out.close();
        boot(
            "[machine]\ncom1 none\n[channel p]\nbase 1F0\ncontrol 3F6\n[drive p master]\n"
            "latency none\nhpa yes\nidentify-file " +
            file_ + "\n");
    }
    std::vector<uint16_t> identify() {
        issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
        std::vector<uint8_t> block = readBlock();
        std::vector<uint16_t> words(256);
        for (unsigned i = 0; i < 256; ++i) words[i] = word(block, i);
        return words;
    }
    static bool checksumRight(const std::vector<uint16_t>& w) {
        uint8_t sum = 0;
        for (uint16_t x : w) sum = static_cast<uint8_t>(sum + (x & 0xFF) + (x >> 8));
        return (w[255] & 0xFF) == 0xA5 && sum == 0;
    }
    void setMultiple(uint8_t count) {
        issue(0x1F0, 0, count, 0, 0, 0, 0xA0, 0xC6);
        ASSERT_EQ(waitReady(), 0x50);
    }
    // READ NATIVE MAX ADDRESS, then SET MAX ADDRESS (volatile) to `sectors`.
    void setMax(uint32_t sectors) {
        issue28(0x1F0, 0xF8, 0, 0);
        ASSERT_EQ(waitReady(), 0x50);
        issue28(0x1F0, 0xF9, sectors - 1, 0);
        ASSERT_EQ(waitReady(), 0x50);
    }

    std::string file_;
};

TEST_F(IdentifyReplayTest, ABadChecksumIsReplayedAsCaptured) {
    sim::IdentifyWords captured = capturedDrive();
    captured[255] = static_cast<uint16_t>(captured[255] ^ 0x1200);  // the checksum is off
    replay(captured);
    std::vector<uint16_t> got = identify();
    EXPECT_EQ(got, std::vector<uint16_t>(captured.begin(), captured.end()));
    EXPECT_FALSE(checksumRight(got));
    // A changed word is reported; the checksum stays what the drive had.
    setMultiple(8);
    got = identify();
    EXPECT_EQ(got[59], 0x0108);
    EXPECT_EQ(got[255], captured[255]);
    got[59] = captured[59];
    EXPECT_EQ(got, std::vector<uint16_t>(captured.begin(), captured.end()));  // all the others
}

TEST_F(IdentifyReplayTest, ARightChecksumStaysRightAfterAChange) {
    sim::IdentifyWords captured = capturedDrive();
    replay(captured);
    EXPECT_EQ(identify(), std::vector<uint16_t>(captured.begin(), captured.end()));
    setMultiple(16);
    std::vector<uint16_t> got = identify();
    EXPECT_EQ(got[59], 0x0110);
    EXPECT_TRUE(checksumRight(got));
    EXPECT_NE(got[255], captured[255]);
    // Power on brings back the captured sector.
    drive().powerOn();
    EXPECT_EQ(identify(), std::vector<uint16_t>(captured.begin(), captured.end()));
}

TEST_F(IdentifyReplayTest, GeometryWordsOfFFFFhAreTakenWithoutOverflow) {
    sim::IdentifyWords captured = capturedDrive();
    for (unsigned i : {1u, 3u, 6u, 47u, 53u, 54u, 55u, 56u, 57u, 58u, 59u}) captured[i] = 0xFFFF;
    sim::setIdentifyChecksum(captured);
    replay(captured);
    EXPECT_EQ(identify(), std::vector<uint16_t>(captured.begin(), captured.end()));
    EXPECT_EQ(drive().address().sectors, 1000000u);  // words 60-61

    // 65535 heads is no translation: CHS addresses fail, LBA ones do not.
    issue(0x1F0, 0, 1, 1, 0, 0, 0xA0, 0x20);
    EXPECT_EQ(waitReady(), 0x51);
    EXPECT_EQ(error(), 0x10);
    issue28(0x1F0, 0x20, 5, 1);
    EXPECT_EQ(readBlock().size(), 512u);
    EXPECT_EQ(waitReady(), 0x50);

    // Word 47 offers 255 sectors a block and word 59 has that set: a READ MULTIPLE of 256
    // sectors is one block of 255 and one of 1.
    issue28(0x1F0, 0xC4, 0, 0);
    unsigned blocks = 0;
    while (waitReady() & 0x08) {
        std::vector<uint16_t> data(255 * 256);
        insw(0x1F0, data.data(), data.size());
        ++blocks;
    }
    EXPECT_EQ(blocks, 2u);
    EXPECT_EQ(status(), 0x50);

    // A smaller capacity recomputes the default cylinders from words 3 and 6 (65535 x 65535).
    setMax(500000);
    std::vector<uint16_t> got = identify();
    EXPECT_EQ(got[60] | got[61] << 16, 500000);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(got[54], 0xFFFF);  // as captured: still no usable translation
    EXPECT_TRUE(checksumRight(got));
}

}  // namespace
}  // namespace simtest
