/*
 * Checks PCI configuration access through the address latch at 0CF8h and the data window at
 * 0CFCh-0CFFh, first over an in-memory source and then over SysfsPciSource reading a folder of
 * config files. A test latches an address with a 32-bit write, then uses the window, and the
 * mechanism turns that into a call on its source. MapSource logs those calls, so a test can also
 * prove that none was made. The port-level SysfsTree tests lend the fixture's source to a machine
 * and take it back before they end.
 */
#include "platform/pci.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "platform/host/sysfs_pci_source.h"
#include "platform/pc.h"
#include "platform_fixtures.h"
#include "support/temp_folder.h"

namespace {

using platform::PciMechanism1;

// Configuration space as a map of dwords; records the writes it is given.
class MapSource final : public platform::PciConfigSource {
  public:
    // The register is logged before the lookup, so reads of absent functions are recorded too. A
    // key missing from the map answers all ones, as an empty slot does on a real bus.
    uint32_t readDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) override {
        reads.push_back(reg);
        auto it = space.find({bus, device, function, reg});
        return it == space.end() ? 0xFFFFFFFFu : it->second;
    }
    void write(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg, uint32_t value,
               unsigned size) override {
        // Writes are logged but not applied to space, so a later read still returns the old dword.
        writes.push_back({bus, device, function, reg, value, size});
    }
    using Key = std::tuple<int, int, int, int>;
    std::map<Key, uint32_t> space;
    std::vector<uint8_t> reads;
    struct Write {
        int bus, device, function, reg;
        uint32_t value;
        unsigned size;
        bool operator==(const Write&) const = default;
    };
    std::vector<Write> writes;
};

// Packs an address dword: enable in bit 31, bus from bit 16, device from bit 11, function from bit
// 8, and the register with its two low bits cleared. For example, (0, 31, 1, 0x40) gives
// 8000F940h. Nothing is range-checked: a device above 31 would spill into the bus bits.
uint32_t address(int bus, int device, int function, int reg) {
    return 0x80000000u | bus << 16 | device << 11 | function << 8 | (reg & 0xFC);
}

TEST(PciMechanism1, AddressLatchReadsBackOnlyItsOwnBits) {
    PciMechanism1 pci(nullptr);
    pci.out32(0xCF8, 0xFFFFFFFFu);
    // Of the ones written, bits 24-30 and 0-1 come back as zero. The latch works even with no
    // source behind it.
    EXPECT_EQ(pci.in32(0xCF8), 0x80FFFFFCu);
    pci.out32(0xCF8, address(0, 31, 1, 0x40));
    EXPECT_EQ(pci.in32(0xCF8), address(0, 31, 1, 0x40));
    // Byte and word accesses to 0CF8h-0CFBh are not the latch.
    pci.out8(0xCF8, 0x00);
    pci.out16(0xCFA, 0x0000);
    EXPECT_EQ(pci.in32(0xCF8), address(0, 31, 1, 0x40));
    // Byte 1 of the latched 8000F940h is F9h, so FFh shows that a byte read does not expose the
    // latch.
    EXPECT_EQ(pci.in8(0xCF9), 0xFF);
}

TEST(PciMechanism1, DataWindowDecodesBusDeviceFunctionAndByteLanes) {
    MapSource source;
    source.space[{0, 31, 1, 0x00}] = 0x24CB8086;
    source.space[{2, 5, 3, 0x08}] = 0x01018A02;
    PciMechanism1 pci(&source);

    pci.out32(0xCF8, address(0, 31, 1, 0x00));
    EXPECT_EQ(pci.in32(0xCFC), 0x24CB8086u);
    // Port 0CFCh + n selects byte n of the little-endian dword: for 24CB8086h the word at 0CFEh is
    // 24CBh and the byte at 0CFDh is 80h.
    EXPECT_EQ(pci.in16(0xCFC), 0x8086);
    EXPECT_EQ(pci.in16(0xCFE), 0x24CB);
    EXPECT_EQ(pci.in8(0xCFD), 0x80);
    EXPECT_EQ(pci.in8(0xCFF), 0x24);

    pci.out32(0xCF8, address(2, 5, 3, 0x0B));  // the register's low bits are not part of it
    EXPECT_EQ(pci.in8(0xCFF), 0x01);           // base class
    EXPECT_EQ(pci.in8(0xCFE), 0x01);           // subclass
    // Byte reads still reach the source as a read of the whole dword at 08h; the lane is picked
    // out afterwards.
    EXPECT_EQ(source.reads.back(), 0x08);

    pci.out32(0xCF8, address(0, 7, 0, 0x00));  // nothing there
    EXPECT_EQ(pci.in32(0xCFC), 0xFFFFFFFFu);
}

TEST(PciMechanism1, EnableBitClearReadsAllOnesAndDropsWrites) {
    MapSource source;
    source.space[{0, 0, 0, 0x00}] = 0x12378086;
    PciMechanism1 pci(&source);
    pci.out32(0xCF8, 0x00000000);
    // The source does hold a dword for 0:0.0, so all ones here can only come from the clear enable
    // bit. The empty logs below show that the source was not even asked.
    EXPECT_EQ(pci.in32(0xCFC), 0xFFFFFFFFu);
    EXPECT_EQ(pci.in8(0xCFC), 0xFF);
    pci.out32(0xCFC, 0x1234);
    EXPECT_TRUE(source.writes.empty());
    EXPECT_TRUE(source.reads.empty());
}

TEST(PciMechanism1, WritesCarryTheirByteOffsetAndSize) {
    MapSource source;
    PciMechanism1 pci(&source);
    pci.out32(0xCF8, address(0, 31, 1, 0x40));
    pci.out32(0xCFC, 0xA307A307);
    pci.out8(0xCFD, 0xA3);
    pci.out16(0xCFE, 0x7777);
    using W = MapSource::Write;
    // The port's offset in the window is added to the latched register, so 0CFDh with 40h latched
    // becomes 41h. The value is passed unshifted, with its size in bytes.
    EXPECT_EQ(source.writes, (std::vector<W>{{0, 31, 1, 0x40, 0xA307A307, 4},
                                             {0, 31, 1, 0x41, 0xA3, 1},
                                             {0, 31, 1, 0x42, 0x7777, 2}}));
}

TEST(PciMechanism1, NoSourceReadsAllOnes) {
    PciMechanism1 pci(nullptr);
    pci.out32(0xCF8, address(0, 0, 0, 0));
    // The enable bit is set in this address, so the all ones come from the missing source.
    EXPECT_EQ(pci.in32(0xCFC), 0xFFFFFFFFu);
}

// A sysfs tree of three functions: an Intel IDE controller, an Intel function that is not IDE,
// and another vendor's IDE controller.
class SysfsTree : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        // Folder names are domain:bus:device.function in hexadecimal, so 1f.1 is device 31,
        // function 1 in the calls below.
        addFunction("0000:00:1f.1", 0x8086, 0x24CB, 0x01, 0x01);
        addFunction("0000:00:1f.0", 0x8086, 0x24C0, 0x06, 0x01);
        addFunction("0000:00:0f.0", 0x1106, 0x0571, 0x01, 0x01);
        addFunction("0000:01:00.0", 0x10DE, 0x1234, 0x03, 0x00);
        source_ = std::make_unique<platform::SysfsPciSource>(dir_.path());
    }

    // Writes a 256-byte config file with the ids in little-endian order at 00h and 02h, the
    // subclass at 0Ah and the base class at 0Bh. Bytes not set here stay zero.
    void addFunction(const std::string& name, uint16_t vendor, uint16_t device, uint8_t base,
                     uint8_t sub) {
        std::string config(256, '\0');
        config[0] = static_cast<char>(vendor);
        config[1] = static_cast<char>(vendor >> 8);
        config[2] = static_cast<char>(device);
        config[3] = static_cast<char>(device >> 8);
        config[0x0A] = static_cast<char>(sub);
        config[0x0B] = static_cast<char>(base);
        // Bytes 40h-43h become 50h-53h, all different, so a misplaced read or write shows; as a
        // dword they read 53525150h.
        for (int i = 0x40; i < 0x44; ++i) config[i] = static_cast<char>(0x10 + i);
        dir_.write(name + "/config", config);
    }

    // Reads the file itself and not through source_, so it shows what was really stored. The cast
    // keeps bytes above 7Fh from comparing as negative numbers.
    uint8_t byteOf(const std::string& name, int offset) {
        return static_cast<uint8_t>(dir_.read(name + "/config").at(offset));
    }

    TempFolder dir_;
    // Declared after dir_, so it is destroyed before the folder it works on.
    std::unique_ptr<platform::SysfsPciSource> source_;
};

TEST_F(SysfsTree, ReadsThroughTheMechanismPorts) {
    platform_test::TestMachine machine;
    machine.pciMechanism().setSource(source_.get());
    platform::setMachine(&machine);
    outportd(0xCF8, address(0, 31, 1, 0x00));
    EXPECT_EQ(inportd(0xCFC), 0x24CB8086u);
    outportd(0xCF8, address(0, 31, 1, 0x40));
    EXPECT_EQ(inportd(0xCFC), 0x53525150u);
    outportd(0xCF8, address(1, 0, 0, 0x08));
    // Lane 3 of register 08h is config byte 0Bh, the base class.
    EXPECT_EQ(inportb(0xCFF), 0x03);
    // Absent functions, buses and devices read all ones.
    for (uint32_t a : {address(0, 31, 2, 0), address(0, 3, 0, 0), address(5, 0, 0, 0)}) {
        outportd(0xCF8, a);
        EXPECT_EQ(inportd(0xCFC), 0xFFFFFFFFu);
    }
    machine.pciMechanism().setSource(nullptr);
}

TEST_F(SysfsTree, OnlyTheIdeTimingRegistersOfAnIntelIdeFunctionAreWritten) {
    source_->write(0, 31, 1, 0x41, 0xA3, 1);
    // The low byte goes first: 7744h puts 44h at 42h and 77h at 43h. Byte 40h must keep its 50h.
    source_->write(0, 31, 1, 0x42, 0x7744, 2);
    EXPECT_EQ(byteOf("0000:00:1f.1", 0x40), 0x50);
    EXPECT_EQ(byteOf("0000:00:1f.1", 0x41), 0xA3);
    EXPECT_EQ(byteOf("0000:00:1f.1", 0x42), 0x44);
    EXPECT_EQ(byteOf("0000:00:1f.1", 0x43), 0x77);
    source_->write(0, 31, 1, 0x40, 0xE3A3B3C3, 4);
    EXPECT_EQ(source_->readDword(0, 31, 1, 0x40), 0xE3A3B3C3u);

    // Each row breaks one condition for a write: the register range or the kind of function.
    // Ranges count the whole access, so four bytes at 42h fail for reaching 45h, and two at 3Fh
    // fail although the second is 40h.
    struct Refused {
        const char* what;
        int bus, device, function, reg;
        unsigned size;
        const char* file;
        int checkOffset;
    };
    for (const Refused& r :
         {Refused{"command register", 0, 31, 1, 0x04, 2, "0000:00:1f.1", 4},
          Refused{"one byte past 43h", 0, 31, 1, 0x42, 4, "0000:00:1f.1", 0x42},
          Refused{"below 40h", 0, 31, 1, 0x3F, 2, "0000:00:1f.1", 0x3F},
          Refused{"Intel but not IDE", 0, 31, 0, 0x40, 1, "0000:00:1f.0", 0x40},
          Refused{"IDE but not Intel", 0, 15, 0, 0x40, 1, "0000:00:0f.0", 0x40}}) {
        const uint8_t before = byteOf(r.file, r.checkOffset);
        EXPECT_FALSE(source_->writeAllowed(
            static_cast<uint8_t>(r.bus), static_cast<uint8_t>(r.device),
            static_cast<uint8_t>(r.function), static_cast<uint8_t>(r.reg), r.size))
            << r.what;
        // The write is tried even though writeAllowed refused it, because write must enforce the
        // rule itself. The pattern 5Ah differs from each byte checked, so a stored one would be
        // noticed.
        source_->write(static_cast<uint8_t>(r.bus), static_cast<uint8_t>(r.device),
                       static_cast<uint8_t>(r.function), static_cast<uint8_t>(r.reg), 0x5A5A5A5A,
                       r.size);
        EXPECT_EQ(byteOf(r.file, r.checkOffset), before) << r.what;
    }
}

TEST_F(SysfsTree, ProgramStyleReadModifyWriteOfTheTimingByte) {
    platform_test::TestMachine machine;
    machine.pciMechanism().setSource(source_.get());
    platform::setMachine(&machine);
    // Read the dword at 40h, replace byte 43h, write the dword back.
    outportd(0xCF8, address(0, 31, 1, 0x43));
    const uint32_t dword = inportd(0xCFC);
    outportd(0xCF8, address(0, 31, 1, 0x43));
    // Register 43h is latched as 40h, so the dword read is 53525150h and A3525150h goes back. Byte
    // 43h changes, and its neighbours are rewritten with their own values.
    outportd(0xCFC, (dword & 0x00FFFFFF) | 0xA3000000u);
    EXPECT_EQ(byteOf("0000:00:1f.1", 0x43), 0xA3);
    EXPECT_EQ(byteOf("0000:00:1f.1", 0x42), 0x52);
    machine.pciMechanism().setSource(nullptr);
}

TEST_F(SysfsTree, ShortConfigFileReadsAllOnesPastItsEnd) {
    // The explicit length 4 is needed because the literal contains a zero byte that would
    // otherwise end it. The file is 64 bytes long, so 40h is the first offset past its end.
    dir_.write("0000:00:02.0/config", std::string("\x86\x80\x00\x01", 4) + std::string(60, '\0'));
    EXPECT_EQ(source_->readDword(0, 2, 0, 0x00), 0x01008086u);
    EXPECT_EQ(source_->readDword(0, 2, 0, 0x40), 0xFFFFFFFFu);
}

}  // namespace
