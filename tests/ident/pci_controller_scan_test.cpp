// Which PCI functions the controller search lists, and how.
#include <gtest/gtest.h>

#include "fake_pc.h"
#include "pci/pci_controller_scan.h"

namespace {

struct ScanTest : ::testing::Test {
    FakePc pc;
    ControllerTable table;
    std::vector<int> counts;  // what the list was told after each entry

    int scan() {
        counts.clear();
        return scanControllers(table, [this](int n) { counts.push_back(n); });
    }
};

TEST_F(ScanTest, ANativeControllerGivesTwoChannelsWithTheirControlPorts) {
    pc.pci.addFunction(0, 4, 0, 0x1095, 0x3112, 0x01, 0x04, 0x0005, 0x02);
    pc.pci.setBar(0, 4, 0, 0, 0xEC01);
    pc.pci.setBar(0, 4, 0, 1, 0xE801);
    pc.pci.setBar(0, 4, 0, 2, 0xE401);
    pc.pci.setBar(0, 4, 0, 3, 0xE001);
    pc.pci.setBar(0, 4, 0, 4, 0xDC01);  // bus-master registers: after two channels, not listed
    ASSERT_EQ(scan(), 2);
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
    const ControllerEntry& first = table.entry[0];
    EXPECT_EQ(first.vendorId, 0x1095);
    EXPECT_EQ(first.deviceId, 0x3112);
    EXPECT_EQ(first.revision, 0x02);
    EXPECT_EQ(first.subclass, 0x04);
    EXPECT_EQ(first.basePort, 0xEC00);
    EXPECT_EQ(first.altPort, 0xE802);  // device control sits at offset 2 of the next register
    EXPECT_EQ(table.entry[1].basePort, 0xE400);
    EXPECT_EQ(table.entry[1].altPort, 0xE002);
}

TEST_F(ScanTest, ALegacyControllerListsItsOnlyIoRegister) {
    pc.pci.addFunction(0, 7, 1, 0x8086, 0x7111, 0x01, 0x01, 0x0005);
    pc.pci.setBar(0, 7, 1, 4, 0xF001);  // bus-master base; the register after it is empty
    ASSERT_EQ(scan(), 1);
    EXPECT_EQ(table.entry[0].basePort, 0xF000);
    EXPECT_EQ(table.entry[0].altPort, 0x0000);
}

TEST_F(ScanTest, SkipsEmptyMemoryAndAllOnesRegisters) {
    pc.pci.addFunction(0, 4, 0, 0x105A, 0x4D69, 0x01, 0x80);
    pc.pci.setBar(0, 4, 0, 0, 0xFEB00000);  // memory
    pc.pci.setBar(0, 4, 0, 1, 0x0000FFFF);
    pc.pci.setBar(0, 4, 0, 2, 0);
    pc.pci.setBar(0, 4, 0, 3, 0xD003);  // I/O with bit 1 set: masked off
    pc.pci.setBar(0, 4, 0, 4, 0xCC01);
    ASSERT_EQ(scan(), 1);
    EXPECT_EQ(table.entry[0].basePort, 0xD000);
    EXPECT_EQ(table.entry[0].altPort, 0xCC02);
}

TEST_F(ScanTest, SkipsFunctionsThatAreAbsentDisabledOrNotMassStorage) {
    pc.pci.addFunction(0, 1, 0, 0x10EC, 0x8139, 0x02, 0x00);  // network
    pc.pci.setBar(0, 1, 0, 0, 0xE001);
    pc.pci.addFunction(0, 2, 0, 0x1095, 0x0680, 0x01, 0x01, 0x0002);  // I/O space disabled
    pc.pci.setBar(0, 2, 0, 0, 0xD801);
    pc.pci.addFunction(15, 31, 6, 0x1103, 0x0004, 0x01, 0x01);  // the last place searched
    pc.pci.setBar(15, 31, 6, 0, 0xB001);
    pc.pci.addFunction(0, 3, 7, 0x1103, 0x0004, 0x01, 0x01);  // function 7: never examined
    pc.pci.setBar(0, 3, 7, 0, 0xC001);
    pc.pci.addFunction(16, 0, 0, 0x1103, 0x0004, 0x01, 0x01);  // bus 16: beyond the search
    pc.pci.setBar(16, 0, 0, 0, 0xC401);
    ASSERT_EQ(scan(), 1);
    EXPECT_EQ(table.entry[0].basePort, 0xB000);
}

TEST_F(ScanTest, AFunctionRepeatingTheIdsBeforeItIsListedOnce) {
    // A single-function device that answers on every function number.
    for (uint8_t fn = 0; fn < 8; ++fn) {
        pc.pci.addFunction(0, 6, fn, 0x1106, 0x0571, 0x01, 0x01);
        pc.pci.setBar(0, 6, fn, 0, 0xA001);
    }
    // Another device whose two functions have the same ids, and one with different ids.
    pc.pci.addFunction(0, 8, 0, 0x1002, 0x4349, 0x01, 0x01);
    pc.pci.setBar(0, 8, 0, 0, 0x9001);
    pc.pci.addFunction(0, 8, 1, 0x1002, 0x4349, 0x01, 0x01);
    pc.pci.setBar(0, 8, 1, 0, 0x9401);
    pc.pci.addFunction(0, 8, 2, 0x1002, 0x4350, 0x01, 0x01);
    pc.pci.setBar(0, 8, 2, 0, 0x9801);
    ASSERT_EQ(scan(), 3);
    EXPECT_EQ(table.entry[0].basePort, 0xA000);
    EXPECT_EQ(table.entry[1].basePort, 0x9000);
    EXPECT_EQ(table.entry[2].basePort, 0x9800);
}

TEST_F(ScanTest, TheRememberedIdsStartAfreshOnEveryDevice) {
    pc.pci.addFunction(0, 4, 0, 0x1095, 0x3112, 0x01, 0x01);
    pc.pci.setBar(0, 4, 0, 0, 0xEC01);
    pc.pci.addFunction(0, 5, 0, 0x1095, 0x3112, 0x01, 0x01);  // a second card of the same kind
    pc.pci.setBar(0, 5, 0, 0, 0xDC01);
    EXPECT_EQ(scan(), 2);
}

TEST_F(ScanTest, StopsAtTwentyChannels) {
    for (uint8_t dev = 0; dev < 12; ++dev) {
        pc.pci.addFunction(0, dev, 0, 0x1095, uint16_t(0x3000 + dev), 0x01, 0x01);
        for (int bar = 0; bar < 4; ++bar) {
            pc.pci.setBar(0, dev, 0, bar, uint32_t(0x1001 + dev * 0x100 + bar * 0x10));
        }
    }
    EXPECT_EQ(scan(), kControllerTableSize);
    EXPECT_EQ(counts.size(), size_t(kControllerTableSize));
    EXPECT_EQ(table.entry[19].deviceId, 0x3009);
    EXPECT_EQ(table.entry[19].basePort, 0x1920);
    // A new search starts the table from the beginning.
    FakePc other;
    other.pci.addFunction(0, 1, 0, 0x1095, 0x0680, 0x01, 0x01);
    other.pci.setBar(0, 1, 0, 0, 0x8001);
    EXPECT_EQ(scanControllers(table, nullptr), 1);
    EXPECT_EQ(table.entry[0].basePort, 0x8000);
}

TEST(ControllerLineText, ShowsVendorIdsTypeAndPorts) {
    struct Case {
        ControllerEntry entry;
        const char* text;
    };
    const Case cases[] = {
        {{0x8086, 0x7111, 0x01, 0x01, 0x01F0, 0x03F6},
         "Intel Corp.          7111    01   IDE     1f0    3f6"},
        {{0x1095, 0x3112, 0x02, 0x04, 0xEC00, 0xE802},
         "SiliconImage Inc     3112    02   RAID   ec00   e802"},
        {{0x9005, 0x0080, 0x00, 0x80, 0xD000, 0x0000},
         "Adaptec              0080    00   SCSI   d000      0"},
        {{0x1234, 0x5678, 0x10, 0x05, 0x8C00, 0x9002},
         "1234                 5678    10    05    8c00   9002"},
    };
    for (const Case& c : cases) EXPECT_EQ(controllerLineText(c.entry), c.text);
}

}  // namespace
