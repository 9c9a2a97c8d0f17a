// The ATAPI device: its signature, IDENTIFY PACKET DEVICE, and PACKET commands with the
// interrupt reason in the sector count and the byte count in LBA mid/high.
#include "sim_fixture.h"

namespace simtest {
namespace {

class AtapiTest : public SimFixture {
  protected:
    void SetUp() override {
        boot(
            "[machine]\ncom1 none\n[channel secondary]\nbase 170\ncontrol 376\n"
            "[drive secondary master]\nsectors 1000\nlatency none\n"
            "[atapi secondary slave]\nlatency none\nblocks 1000\n");
        outportb(0x176, 0xB0);
    }
    // Runs a packet; returns the data and leaves the final status in `status`.
    std::vector<uint8_t> packet(std::vector<uint8_t> cdb, uint16_t byteLimit,
                                uint8_t* finalStatus) {
        cdb.resize(12, 0);
        issue(0x170, 0, 0, 0, static_cast<uint8_t>(byteLimit), static_cast<uint8_t>(byteLimit >> 8),
              0xB0, 0xA0);
        uint8_t s = waitReady(0x170);
        EXPECT_EQ(s & 0x08, 0x08);
        EXPECT_EQ(inportb(0x172) & 0x03, 0x01);  // C/D: the device wants the command packet
        for (int i = 0; i < 6; ++i)
            outport(0x170, static_cast<uint16_t>(cdb[2 * i] | (cdb[2 * i + 1] << 8)));
        std::vector<uint8_t> data;
        for (;;) {
            s = waitReady(0x170);
            if (!(s & 0x08)) break;
            EXPECT_EQ(inportb(0x172) & 0x03, 0x02);  // I/O: data for the host
            unsigned n = inportb(0x174) | (inportb(0x175) << 8);
            EXPECT_LE(n, byteLimit);
            size_t start = data.size();
            for (unsigned i = 0; i < (n + 1) / 2; ++i) {
                uint16_t w = inport(0x170);
                data.push_back(static_cast<uint8_t>(w));
                data.push_back(static_cast<uint8_t>(w >> 8));
            }
            data.resize(start + n);  // an odd count ends with a padded word
        }
        EXPECT_EQ(inportb(0x172) & 0x03, 0x03);  // status phase
        *finalStatus = s;
        return data;
    }
};

TEST_F(AtapiTest, SignatureAndIdentify) {
    EXPECT_EQ(inportb(0x174), 0x14);
    EXPECT_EQ(inportb(0x175), 0xEB);
    issue(0x170, 0, 0, 0, 0, 0, 0xB0, 0xEC);  // IDENTIFY DEVICE is refused with the signature
    EXPECT_EQ(waitReady(0x170) & 0x01, 0x01);
    EXPECT_EQ(inportb(0x171), 0x04);
    EXPECT_EQ(inportb(0x174), 0x14);
    EXPECT_EQ(inportb(0x175), 0xEB);
    issue(0x170, 0, 0, 0, 0, 0, 0xB0, 0xA1);
    auto id = readBlock(0x170);
    EXPECT_EQ(word(id, 0) & 0xC000, 0x8000);     // ATAPI
    EXPECT_EQ((word(id, 0) >> 8) & 0x1F, 0x05);  // CD/DVD
    EXPECT_EQ(word(id, 0) & 0x03, 0x00);         // 12-byte packets
    EXPECT_EQ(word(id, 27), ('V' << 8) | 'I');
    // After a soft reset the ATAPI device shows its signature again.
    outportb(0x376, 0x04);
    outportb(0x376, 0x00);
    waitReady(0x170);
    outportb(0x176, 0xB0);
    EXPECT_EQ(inportb(0x174), 0x14);
}

TEST_F(AtapiTest, UnitAttentionThenReadyAndSense) {
    uint8_t s;
    packet({0x00}, 0xFFFE, &s);  // TEST UNIT READY after power on
    EXPECT_EQ(s & 0x01, 0x01);
    EXPECT_EQ(inportb(0x171) >> 4, 0x6);  // UNIT ATTENTION
    auto sense = packet({0x03, 0, 0, 0, 18}, 0xFFFE, &s);
    EXPECT_EQ(s & 0x01, 0);
    ASSERT_EQ(sense.size(), 18u);
    EXPECT_EQ(sense[0], 0x70);
    packet({0x00}, 0xFFFE, &s);
    EXPECT_EQ(s & 0x01, 0);  // now ready
}

TEST_F(AtapiTest, InquiryRespectsAllocationLength) {
    uint8_t s;
    auto inquiry = packet({0x12, 0, 0, 0, 36}, 0xFFFE, &s);
    ASSERT_EQ(inquiry.size(), 36u);
    EXPECT_EQ(inquiry[0], 0x05);
    EXPECT_EQ(inquiry[1], 0x80);
    EXPECT_EQ(std::string(inquiry.begin() + 8, inquiry.begin() + 15), "VIRTUAL");
    EXPECT_EQ(packet({0x12, 0, 0, 0, 5}, 0xFFFE, &s).size(), 5u);
}

TEST_F(AtapiTest, IllegalRequestAndReadsInPiecesOfTheByteCount) {
    uint8_t s;
    packet({0x00}, 0xFFFE, &s);  // take the unit attention
    packet({0xFF}, 0xFFFE, &s);
    EXPECT_EQ(s & 0x01, 0x01);
    EXPECT_EQ(inportb(0x171), 0x54);  // ILLEGAL REQUEST, ABRT
    auto sense = packet({0x03, 0, 0, 0, 18}, 0xFFFE, &s);
    EXPECT_EQ(sense[2], 0x05);
    EXPECT_EQ(sense[12], 0x20);
    auto capacity = packet({0x25}, 0xFFFE, &s);
    ASSERT_EQ(capacity.size(), 8u);
    EXPECT_EQ(capacity[3], 0xE7);  // 999 = last block
    // READ(10) of two 2048-byte blocks with a byte count limit of 1000: three DRQ pieces.
    auto blocks = packet({0x28, 0, 0, 0, 0, 7, 0, 0, 2}, 1000, &s);
    EXPECT_EQ(s & 0x01, 0);
    EXPECT_EQ(blocks.size(), 4096u);
}

TEST_F(AtapiTest, MasterDiskIsStillThere) {
    outportb(0x176, 0xA0);
    issue(0x170, 0, 0, 0, 0, 0, 0xA0, 0xEC);
    EXPECT_EQ(word(readBlock(0x170), 0) & 0x8000, 0);
}

}  // namespace
}  // namespace simtest
