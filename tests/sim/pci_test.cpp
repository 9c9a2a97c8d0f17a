// PCI bus 0 through configuration mechanism #1 (0CF8h/0CFCh): the functions of the built-in
// machine, writable IDE timing registers, BAR sizing, and the add-in channel following its BARs.
#include "sim_fixture.h"

namespace simtest {
namespace {

class PciTest : public SimFixture {
  protected:
    void SetUp() override { bootDefault(); }
    static uint32_t address(int bus, int dev, int fn, int reg) {
        return 0x80000000u | (bus << 16) | (dev << 11) | (fn << 8) | (reg & 0xFC);
    }
    uint32_t read(int dev, int fn, int reg) {
        outportd(0xCF8, address(0, dev, fn, reg));
        return inportd(0xCFC);
    }
    void write(int dev, int fn, int reg, uint32_t value) {
        outportd(0xCF8, address(0, dev, fn, reg));
        outportd(0xCFC, value);
    }
};

TEST_F(PciTest, BusZeroHoldsTheBuiltInFunctions) {
    struct Expected {
        int dev, fn;
        uint32_t ids, classRev;
    };
    const Expected functions[] = {{0, 0, 0x25708086, 0x06000002},
                                  {0x1F, 1, 0x24DB8086, 0x01018A02},
                                  {9, 0, 0x06801095, 0x01040002},
                                  {0x0A, 0, 0x813910EC, 0x02000010}};
    for (const auto& f : functions) {
        EXPECT_EQ(read(f.dev, f.fn, 0x00), f.ids) << f.dev;
        EXPECT_EQ(read(f.dev, f.fn, 0x08), f.classRev) << f.dev;
    }
    EXPECT_EQ(read(3, 0, 0x00), 0xFFFFFFFFu);                   // no device
    EXPECT_EQ(read(9, 1, 0x00), 0xFFFFFFFFu);                   // single-function device
    EXPECT_EQ(read(0x1F, 0, 0x0C) & 0x00800000u, 0x00800000u);  // multi-function header
    EXPECT_EQ(read(0x1F, 1, 0x20), 0xFFA1u);                    // bus-master BAR, I/O
    EXPECT_EQ(read(9, 0, 0x10), 0xD001u);
    EXPECT_EQ(read(9, 0, 0x14), 0xD401u);
}

TEST_F(PciTest, IdeTimingRegistersReadBackWhatIsWritten) {
    EXPECT_EQ(read(0x1F, 1, 0x40), 0xA307A307u);
    write(0x1F, 1, 0x40, 0x80049003u);
    EXPECT_EQ(read(0x1F, 1, 0x40), 0x80049003u);
    // A byte write through the data window's upper bytes.
    outportd(0xCF8, address(0, 0x1F, 1, 0x40));
    outportb(0xCFF, 0xE3);
    EXPECT_EQ(read(0x1F, 1, 0x40), 0xE3049003u);
    // Read-only fields stay.
    write(0x1F, 1, 0x00, 0x12345678);
    EXPECT_EQ(read(0x1F, 1, 0x00), 0x24DB8086u);
}

TEST_F(PciTest, BarsSizeThemselves) {
    write(9, 0, 0x10, 0xFFFFFFFF);
    EXPECT_EQ(read(9, 0, 0x10), 0x0000FFF9u);  // 8 bytes of I/O
    write(9, 0, 0x24, 0xFFFFFFFF);
    EXPECT_EQ(read(9, 0, 0x24), 0xFFFFFF00u);  // 256 bytes of memory
    write(9, 0, 0x10, 0xD000);
    EXPECT_EQ(read(9, 0, 0x10), 0xD001u);
}

TEST_F(PciTest, AddInChannelFollowsItsBars) {
    auto present = [&](uint16_t base) {
        outportb(static_cast<uint16_t>(base + 6), 0xA0);
        outportb(static_cast<uint16_t>(base + 2), 0x55);
        return inportb(static_cast<uint16_t>(base + 2)) == 0x55;
    };
    EXPECT_TRUE(present(0xD000));
    EXPECT_EQ(inportb(0xD402), 0x50);  // the control block's alternate status at BAR1 + 2
    write(9, 0, 0x10, 0xB000);
    write(9, 0, 0x14, 0xB400);
    EXPECT_FALSE(present(0xD000));
    EXPECT_TRUE(present(0xB000));
    EXPECT_EQ(inportb(0xB402), 0x50);
    write(9, 0, 0x04, 0x0000);  // I/O decoding off
    EXPECT_FALSE(present(0xB000));
    write(9, 0, 0x04, 0x0001);
    EXPECT_TRUE(present(0xB000));
    // The second channel of the controller has no devices: it decodes nothing.
    EXPECT_FALSE(present(0xD800));
}

}  // namespace
}  // namespace simtest
