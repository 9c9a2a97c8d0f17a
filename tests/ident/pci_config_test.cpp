// The configuration-space primitives over ports 0CF8h/0CFCh.
#include <gtest/gtest.h>

#include "ata/drive_handle.h"
#include "fake_pc.h"
#include "pci/pci_config.h"
#include "pci/pci_intel_ide.h"
#include "platform/pc.h"

namespace {

// The address has bit 31 set, the bus from bit 16, the device from bit 11, the function from bit 8
// and the index from bit 2. The index therefore counts dwords, not bytes: 12h, 3, 1, 2 give
// 80120000h + 1800h + 100h + 8 = 80121908h.
TEST(PciSelect, WritesTheMechanismOneAddress) {
    FakePc pc;
    struct Case {
        uint8_t bus, dev, fn, index;
        uint32_t address;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0x80000000u},
        {0, 31, 7, 63, 0x8000FFFCu},
        {0x12, 0x03, 0x01, 0x02, 0x80121908u},
        {0xFF, 0x23, 0x0F, 0x7F, 0x80FF1FFCu},  // device, function and index are masked
    };
    for (const Case& c : cases) {
        pciSelect(c.bus, c.dev, c.fn, c.index);
        EXPECT_EQ(inportd(0xCF8), c.address) << std::hex << c.address;
    }
}

TEST(PciRead, WordsAndBytesComeFromTheDwordHoldingThem) {
    FakePc pc;
    // The reference reaches the function's own configuration bytes, so values stored through it
    // appear in the reads below.
    auto& config = pc.pci.addFunction(0, 7, 1, 0x8086, 0x7111, 0x01, 0x01);
    config[0x40] = 0x11;
    config[0x41] = 0x22;
    config[0x42] = 0x33;
    config[0x43] = 0x44;
    EXPECT_EQ(pciReadDword(0, 7, 1, 0x40), 0x44332211u);
    EXPECT_EQ(pciReadDword(0, 7, 1, 0x43), 0x44332211u);  // the aligned dword
    EXPECT_EQ(pciReadWord(0, 7, 1, 0x40), 0x2211);
    // A word read drops bit 0 of the offset, so 41h gives the word at 40h and 43h never runs into
    // the next dword.
    EXPECT_EQ(pciReadWord(0, 7, 1, 0x41), 0x2211);
    EXPECT_EQ(pciReadWord(0, 7, 1, 0x42), 0x4433);
    EXPECT_EQ(pciReadWord(0, 7, 1, 0x43), 0x4433);
    for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(pciReadByte(0, 7, 1, 0x40 + i), 0x11 * (i + 1));
    EXPECT_EQ(pciReadWord(0, 7, 1, 0x00), 0x8086);
    EXPECT_EQ(pciReadWord(0, 7, 1, 0x02), 0x7111);
    EXPECT_EQ(pciReadWord(0, 8, 0, 0x00), 0xFFFF);  // nothing there
}

TEST(PciWrite, ByteWritesKeepTheOtherThreeBytes) {
    FakePc pc;
    auto& config = pc.pci.addFunction(0, 7, 1, 0x8086, 0x7111, 0x01, 0x01);
    pciWriteDword(0, 7, 1, 0x40, 0xA307A307u);
    EXPECT_EQ(pciReadDword(0, 7, 1, 0x40), 0xA307A307u);
    // A307A307h lies as 07 A3 07 A3 from 40h up. Replacing the bytes at 41h and 42h leaves 07 80
    // 55 A3, read back as A3558007h.
    pciWriteByte(0, 7, 1, 0x41, 0x80);
    pciWriteByte(0, 7, 1, 0x42, 0x55);
    EXPECT_EQ(pciReadDword(0, 7, 1, 0x40), 0xA3558007u);
    EXPECT_EQ(config[0x41], 0x80);
}

TEST(FindIntelIdeFunction, FindsTheFirstIntelIdeFunctionOnBusZero) {
    FakePc pc;
    pc.pci.addFunction(0, 0, 0, 0x8086, 0x7190, 0x06, 0x00);  // host bridge
    pc.pci.addFunction(0, 5, 0, 0x1095, 0x0680, 0x01, 0x01);  // IDE, not Intel
    pc.pci.addFunction(0, 7, 0, 0x8086, 0x7110, 0x06, 0x01);  // Intel ISA bridge
    pc.pci.addFunction(0, 7, 1, 0x8086, 0x7111, 0x01, 0x01);
    pc.pci.addFunction(0, 9, 1, 0x8086, 0x24DB, 0x01, 0x01);
    pc.pci.addFunction(1, 2, 1, 0x8086, 0x2411, 0x01, 0x01);  // bus 1 is not searched
    struct Case {
        uint16_t base;
        int found;
    };
    for (const Case c : {Case{0x1F0, 1}, Case{0x170, 1}, Case{0x100, 0}, Case{0x8C00, 0}}) {
        currentDrive().ports().base = c.base;
        uint8_t dev = 0xEE, fn = 0xEE;
        EXPECT_EQ(findIntelIdeFunction(currentDrive().ports().base, dev, fn), c.found)
            << std::hex << c.base;
        if (c.found) {
            EXPECT_EQ(dev, 7);
            EXPECT_EQ(fn, 1);
        }
    }
}

TEST(FindIntelIdeFunction, FunctionSevenIsNeverExamined) {
    FakePc pc;
    pc.pci.addFunction(0, 3, 7, 0x8086, 0x7111, 0x01, 0x01);
    pc.pci.addFunction(1, 0, 0, 0x8086, 0x7111, 0x01, 0x01);
    currentDrive().ports().base = 0x1F0;
    uint8_t dev = 0, fn = 0;
    EXPECT_EQ(findIntelIdeFunction(currentDrive().ports().base, dev, fn), 0);
}

TEST(IntelIdeTiming, PrimaryUses41hAndSecondary43h) {
    EXPECT_EQ(intelIdeTimingOffset(0x1F0), 0x41);
    EXPECT_EQ(intelIdeTimingOffset(0x170), 0x43);
}

}  // namespace
