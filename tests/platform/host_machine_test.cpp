// The host PC's decisions, on a fake /proc/ioports and a stand-in for the real ports: which
// channel reaches the hardware, what the refusals say, and that nothing else ever does.
#include "platform/host/host_machine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/host/ioports_table.h"
#include "platform/pc.h"
#include "platform_fixtures.h"
#include "support/temp_folder.h"

namespace {

using platform::HostMachine;
using platform::HostOptions;
using platform::IoportsTable;

// A machine where ata_piix owns the primary channel, the secondary belongs to the PCI function
// but no driver, and a floppy driver sits next to the primary control port.
constexpr const char* kIoports =
    "0000-0cf7 : PCI Bus 0000:00\n"
    "  0000-001f : dma1\n"
    "  0020-0021 : pic1\n"
    "  0040-0043 : timer0\n"
    "  0060-0060 : keyboard\n"
    "  0070-0077 : rtc0\n"
    "  0170-0177 : 0000:00:01.1\n"
    "  01f0-01f7 : 0000:00:01.1\n"
    "    01f0-01f7 : ata_piix\n"
    "  0376-0376 : 0000:00:01.1\n"
    "  03c0-03df : vga+\n"
    "  03f2-03f5 : floppy\n"
    "  03f6-03f6 : 0000:00:01.1\n"
    "    03f6-03f6 : ata_piix\n"
    "  03f8-03ff : serial\n"
    "0cf8-0cff : PCI conf1\n"
    "0d00-ffff : PCI Bus 0000:00\n"
    "  c000-c00f : 0000:00:01.1\n"
    "    c000-c00f : ata_piix\n"
    "  d000-d03f : 0000:00:05.0\n"
    "    d000-d003 : pata_demo\n"
    "  e000-e01f : pnp 00:07\n";

TEST(IoportsTable, ParsesRangesNamesAndNesting) {
    const IoportsTable table = IoportsTable::parse(kIoports);
    // One entry for each line of kIoports, in order, so the indexes below are line positions
    // counted from 0.
    ASSERT_EQ(table.entries().size(), 22u);
    const platform::IoportsEntry& piix = table.entries()[8];
    EXPECT_EQ(piix.first, 0x1F0u);
    EXPECT_EQ(piix.last, 0x1F7u);
    EXPECT_EQ(piix.name, "ata_piix");
    // Two spaces of indentation make one level: four spaces give depth 2, and the parent is the
    // nearest line above with less indentation.
    EXPECT_EQ(piix.depth, 2);
    EXPECT_EQ(table.entries()[piix.parent].name, "0000:00:01.1");
    EXPECT_EQ(table.pciDeviceOf(piix), "0000:00:01.1");
    // Entry 16 follows deeper lines yet stands at the margin, so the nesting must unwind fully and
    // leave it without a parent.
    EXPECT_EQ(table.entries()[16].first, 0xD00u);
    EXPECT_EQ(table.entries()[16].last, 0xFFFFu);
    EXPECT_EQ(table.entries()[16].parent, -1);
    EXPECT_FALSE(table.addressesHidden());
    // Linux prints every address as zero to a reader without the privilege to see them. The lines
    // still parse, so this state has to be told apart from a real table.
    EXPECT_TRUE(
        IoportsTable::parse("0000-0000 : PCI Bus 0000:00\n  0000-0000 : dma1\n").addressesHidden());
    // Lines that don't fit the format are dropped one by one and raise no error.
    EXPECT_TRUE(IoportsTable::parse("garbage\n\n  zz-01 : x\n").entries().empty());
}

TEST(IoportsTable, OwnersAreDriversNotBusWindowsOrPciFunctions) {
    const IoportsTable table = IoportsTable::parse(kIoports);
    struct Case {
        uint32_t first, last;
        std::set<std::string> owners;
    };
    // Bus windows and PCI functions cover many of these ports but don't count as owners: 100h-107h
    // lies in the bus window alone, and D004h-D00Bh in a function whose driver ends at D003h. One
    // shared port is enough for an owner, as E01Fh shows, and a range can have several: 3F0h-3F7h
    // touches both floppy and ata_piix.
    for (const Case& c :
         {Case{0x1F0, 0x1F7, {"ata_piix"}}, Case{0x170, 0x177, {}}, Case{0x376, 0x376, {}},
          Case{0x100, 0x107, {}}, Case{0x1F4, 0x1FB, {"ata_piix"}},
          Case{0x3F0, 0x3F7, {"floppy", "ata_piix"}}, Case{0xD002, 0xD009, {"pata_demo"}},
          Case{0xD004, 0xD00B, {}}, Case{0xE01F, 0xE026, {"pnp 00:07"}}}) {
        std::set<std::string> names;
        for (const auto& owner : table.ownersOf(c.first, c.last)) names.insert(owner.name);
        EXPECT_EQ(names, c.owners) << std::hex << c.first << "-" << c.last;
    }
}

TEST(IoportsTable, RangeWrittenHighEndFirstOwnsThePortsBetweenItsEnds) {
    const IoportsTable table = IoportsTable::parse("01f7-01f0 : ata_piix\n");
    ASSERT_EQ(table.entries().size(), 1u);
    EXPECT_EQ(table.entries()[0].first, 0x1F0u);
    EXPECT_EQ(table.entries()[0].last, 0x1F7u);
    for (uint32_t port : {0x1F0u, 0x1F3u, 0x1F7u}) {
        EXPECT_EQ(table.ownersOf(port, port).size(), 1u) << std::hex << port;
    }
    // The first port after the range is free, so the upper end is inclusive and goes no further.
    EXPECT_TRUE(table.ownersOf(0x1F8, 0x1FF).empty());
}

// The real ports, as the tests see them: which are granted, and every access made.
class FakeHardware final : public platform::PortHardware {
  public:
    std::string grant(uint16_t first, uint32_t count) override {
        if (refuse) return "refused by the test";
        for (uint32_t i = 0; i < count; ++i) granted.insert(static_cast<uint16_t>(first + i));
        return "";
    }
    void revoke(uint16_t first, uint32_t count) override {
        for (uint32_t i = 0; i < count; ++i) granted.erase(static_cast<uint16_t>(first + i));
    }
    // Each access is one CPU instruction of its width, as on the real ports.
    uint8_t in8(uint16_t port) override {
        touch(port, 1);
        return 0x50;
    }
    void out8(uint16_t port, uint8_t) override { touch(port, 1); }
    uint16_t in16(uint16_t port) override {
        touch(port, 2);
        return 0x5050;
    }
    void out16(uint16_t port, uint16_t) override { touch(port, 2); }
    uint32_t in32(uint16_t port) override {
        touch(port, 4);
        return 0x50505050u;
    }
    void out32(uint16_t port, uint32_t) override { touch(port, 4); }
    void ins16(uint16_t port, uint16_t* dst, size_t count) override {
        touch(port, 2);
        std::fill(dst, dst + count, uint16_t{0x5050});
    }
    void outs16(uint16_t port, const uint16_t*, size_t) override { touch(port, 2); }
    void ins32(uint16_t port, uint32_t* dst, size_t count) override {
        touch(port, 4);
        std::fill(dst, dst + count, 0x50505050u);
    }
    void outs32(uint16_t port, const uint32_t*, size_t) override { touch(port, 4); }
    bool isProcessorPorts() const override { return processorPorts; }

    void touch(uint16_t port, unsigned width) {
        touched.push_back(port);
        for (unsigned i = 0; i < width; ++i) {
            if (!granted.count(static_cast<uint16_t>(port + i))) ungranted.push_back(port + i);
        }
    }
    std::set<uint16_t> granted;
    std::vector<uint16_t> touched;
    std::vector<uint32_t> ungranted;  // bytes an access covered without permission
    bool refuse = false;
    bool processorPorts = false;  // claims to be the real ports: no access may then be made
};

class Host : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        dir_.write("ioports", kIoports);
        dir_.write("pci/0000:00:01.1/config", std::string("\x86\x80\x10\x70", 4));
        HostOptions options;
        options.ioportsPath = dir_.file("ioports");
        options.pciSysfsRoot = dir_.file("pci");
        options.com1Device = dir_.file("no-such-tty");
        options.com2Device = dir_.file("no-such-tty-either");
        options.lockDir = dir_.path();
        auto hardware = std::make_unique<FakeHardware>();
        hardware_ = hardware.get();
        machine_ = std::make_unique<HostMachine>(options, std::move(hardware));
        platform::setMachine(machine_.get());
    }

    TempFolder dir_;
    FakeHardware* hardware_ = nullptr;
    std::unique_ptr<HostMachine> machine_;
};

TEST_F(Host, FreeChannelReachesTheHardwareAndNothingElseDoes) {
    EXPECT_EQ(machine_->openAtaChannel(0x170, 0x376), "");
    // A channel is eight command ports and a single control port; 377h is not part of it.
    EXPECT_EQ(hardware_->granted,
              (std::set<uint16_t>{0x170, 0x171, 0x172, 0x173, 0x174, 0x175, 0x176, 0x177, 0x376}));
    EXPECT_EQ(inportb(0x177), 0x50);
    outportb(0x176, 0xA0);
    EXPECT_EQ(inportb(0x376), 0x50);
    // Ports of no channel in use, of the primary channel and of the real chips: never the
    // hardware.
    for (uint16_t port : {0x1F7, 0x3F6, 0x178, 0x80, 0x61, 0x60, 0x64}) {
        EXPECT_EQ(inportb(port), 0xFF) << std::hex << port;
        outportb(port, 0);
    }
    // The exact list, in order, shows that the three channel accesses arrived and that none of the
    // loop's did.
    EXPECT_EQ(hardware_->touched, (std::vector<uint16_t>{0x177, 0x176, 0x376}));
    EXPECT_TRUE(hardware_->ungranted.empty());
}

TEST_F(Host, WideAccessesReachTheHardwareOnlyWhenEveryByteIsInTheChannel) {
    ASSERT_EQ(machine_->openAtaChannel(0x170, 0x376), "");
    // The data port, 16 and 32 bits wide, single and string forms: all inside 170h-177h.
    uint16_t words[4] = {};
    uint32_t dwords[4] = {};
    EXPECT_EQ(inport(0x170), 0x5050);
    EXPECT_EQ(inportd(0x170), 0x50505050u);
    insw(0x170, words, 4);
    insd(0x170, dwords, 4);
    outsw(0x170, words, 4);
    outsd(0x170, dwords, 4);
    EXPECT_EQ(words[3], 0x5050);
    EXPECT_EQ(dwords[3], 0x50505050u);
    EXPECT_EQ(inportd(0x174), 0x50505050u);  // 174h-177h, the last four
    // Seven calls, seven entries: each string transfer counts as one.
    EXPECT_EQ(hardware_->touched.size(), 7u);
    hardware_->touched.clear();

    // Accesses that run past the channel: control port 376h is one byte (377h is the floppy
    // controller's), and 32 bits at 176h would cover 178h and 179h.
    EXPECT_EQ(inport(0x376), 0xFFFF);
    outport(0x376, 0x0202);
    EXPECT_EQ(inportd(0x376), 0xFFFFFFFFu);
    EXPECT_EQ(inportd(0x176), 0xFFFFFFFFu);
    // 32 bits at 175h cover 175h-178h, one byte past the command block, so the whole write is
    // dropped rather than split.
    outportd(0x175, 0);
    EXPECT_EQ(inport(0x177), 0xFFFF);
    insw(0x177, words, 4);
    // A string read that is kept from the hardware still fills the buffer, with all ones, as an
    // empty bus would read; the caller never sees stale words.
    EXPECT_EQ(words[0], 0xFFFF);
    EXPECT_EQ(words[3], 0xFFFF);
    insd(0x176, dwords, 4);
    EXPECT_EQ(dwords[3], 0xFFFFFFFFu);
    outsd(0x176, dwords, 4);
    EXPECT_TRUE(hardware_->touched.empty());
    EXPECT_TRUE(hardware_->ungranted.empty());
    EXPECT_EQ(inportb(0x376), 0x50);  // the byte itself is the channel's
}

TEST_F(Host, ChannelOwnedByADriverIsRefusedWithTheDriverTheRangeAndTheWayOut) {
    const std::string message = machine_->openAtaChannel(0x1F0, 0x3F6);
    // Quoted with the plain quote: the message box shows CP866, which has no guillemets.
    EXPECT_NE(message.find("\"ata_piix\""), std::string::npos) << message;
    EXPECT_EQ(message.find("«"), std::string::npos) << message;
    EXPECT_NE(message.find("01F0h-01F7h"), std::string::npos) << message;
    EXPECT_NE(message.find("03F6h"), std::string::npos) << message;
    EXPECT_NE(message.find("echo 0000:00:01.1 > /sys/bus/pci/devices/0000:00:01.1/driver/unbind"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("modprobe.blacklist=ata_piix"), std::string::npos) << message;
    // The driver holds both blocks of the channel; the way to free it is given once.
    const size_t unbind = message.find("driver/unbind");
    EXPECT_EQ(message.find("driver/unbind", unbind + 1), std::string::npos) << message;
    EXPECT_TRUE(hardware_->granted.empty());
    // Refusal leaves the channel closed: its ports read as all ones and the hardware sees no
    // access.
    EXPECT_EQ(inportb(0x1F7), 0xFF);
    EXPECT_TRUE(hardware_->touched.empty());
}

TEST_F(Host, PartialOverlapIsEnoughToRefuse) {
    // Command block D000h-D007h overlaps pata_demo's D000h-D003h only in part; the control port
    // is free.
    const std::string message = machine_->openAtaChannel(0xD000, 0xD00A);
    EXPECT_NE(message.find("pata_demo"), std::string::npos) << message;
    EXPECT_NE(message.find("D000h-D003h"), std::string::npos) << message;
    // The driver's entry is nested in this PCI function, and the message names the function as
    // well as the driver.
    EXPECT_NE(message.find("0000:00:05.0"), std::string::npos) << message;
    // A control port alone inside a driver's range refuses the channel too.
    const std::string control = machine_->openAtaChannel(0x100, 0x3F5);
    EXPECT_NE(control.find("floppy"), std::string::npos) << control;
    EXPECT_NE(control.find("03F2h-03F5h"), std::string::npos) << control;
    // The floppy entry lies directly under the bus window, with no PCI function to unbind, and the
    // advice here is to remove the module.
    EXPECT_NE(control.find("modprobe -r floppy"), std::string::npos) << control;
    EXPECT_TRUE(hardware_->granted.empty());
}

TEST_F(Host, SwitchingChannelsDetachesThePreviousOne) {
    ASSERT_EQ(machine_->openAtaChannel(0x170, 0x376), "");
    ASSERT_EQ(machine_->openAtaChannel(0x100, 0x10E), "");
    // The old channel's grants are withdrawn, not just ignored, so at most one channel's ports are
    // open at a time.
    EXPECT_EQ(hardware_->granted.count(0x170), 0u);
    EXPECT_EQ(hardware_->granted.count(0x376), 0u);
    EXPECT_EQ(hardware_->granted.count(0x107), 1u);
    EXPECT_EQ(inportb(0x170), 0xFF);
    EXPECT_EQ(inportb(0x10E), 0x50);
    // A refused channel leaves none open at all.
    EXPECT_NE(machine_->openAtaChannel(0x1F0, 0x3F6), "");
    EXPECT_TRUE(hardware_->granted.empty());
    EXPECT_EQ(inportb(0x10E), 0xFF);
}

// On the real ports the bus makes the byte accesses of the channel in use itself, and only of
// that channel: a stand-in of the ports keeps every access. (Nothing is accessed here while the
// ports claim to be the processor's: that would be a real IN or OUT.)
TEST_F(Host, ByteAccessesGoToTheProcessorOnlyOnItsOwnPortsOfTheChannelInUse) {
    platform::PortBus& bus = machine_->bus();
    const std::vector<uint16_t> secondary = {0x170, 0x171, 0x174, 0x177, 0x376};
    const std::vector<uint16_t> others = {0x16F, 0x178, 0x377, 0x1F7, 0x3F6, 0x100, 0x10E, 0x61};
    ASSERT_EQ(machine_->openAtaChannel(0x170, 0x376), "");
    for (uint16_t port : secondary) EXPECT_FALSE(bus.routedToProcessor(port)) << std::hex << port;
    EXPECT_EQ(inportb(0x177), 0x50);  // the stand-in saw it
    EXPECT_EQ(hardware_->touched, (std::vector<uint16_t>{0x177}));

    hardware_->processorPorts = true;
    ASSERT_EQ(machine_->openAtaChannel(0x170, 0x376), "");
    for (uint16_t port : secondary) EXPECT_TRUE(bus.routedToProcessor(port)) << std::hex << port;
    for (uint16_t port : others) EXPECT_FALSE(bus.routedToProcessor(port)) << std::hex << port;
    // Another channel takes the routing with it; the previous one goes back to the floating bus.
    ASSERT_EQ(machine_->openAtaChannel(0x100, 0x10E), "");
    for (uint16_t port : secondary) EXPECT_FALSE(bus.routedToProcessor(port)) << std::hex << port;
    EXPECT_TRUE(bus.routedToProcessor(0x107));
    EXPECT_TRUE(bus.routedToProcessor(0x10E));
    EXPECT_NE(machine_->openAtaChannel(0x1F0, 0x3F6), "");  // refused: none open at all
    EXPECT_FALSE(bus.routedToProcessor(0x107));
    EXPECT_FALSE(bus.routedToProcessor(0x10E));
    hardware_->processorPorts = false;
}

TEST_F(Host, PortsThatAreModelsAreNeverAChannel) {
    // Each pair puts at least one port on a chip the machine models itself. Some overlap only at
    // the far end: 3Ch-43h reaches the timer at 40h, CF2h-CF9h the PCI address port at CF8h,
    // 8Ch-93h port 92h. Ports 61h and 92h have no driver in kIoports, so their refusal can't come
    // from the ownership check.
    for (auto [base, control] : std::vector<std::pair<uint16_t, uint16_t>>{{0x3F8, 0x3F6},
                                                                           {0x1F0, 0x21},
                                                                           {0xCF8, 0x376},
                                                                           {0x3C, 0x376},
                                                                           {0x100, 0x71},
                                                                           {0xCF2, 0x376},
                                                                           {0x8C, 0x376},
                                                                           {0x100, 0x92},
                                                                           {0x100, 0x61}}) {
        const std::string message = machine_->openAtaChannel(base, control);
        EXPECT_NE(message, "") << std::hex << base << "/" << control;
    }
    EXPECT_TRUE(hardware_->granted.empty());
    EXPECT_TRUE(hardware_->touched.empty());
    // FFFCh + 7 is 10003h; cut to 16 bits, the block would wrap round to the ports at 0.
    EXPECT_NE(machine_->openAtaChannel(0xFFFC, 0x376), "");  // runs past FFFFh
}

TEST_F(Host, UnreadableOrHiddenIoportsRefuse) {
    // The file changes after the machine was built, so the refusal depends on openAtaChannel()
    // reading the table when it is called. With the table from SetUp() this channel would be free.
    dir_.write("ioports", "0000-0000 : PCI Bus 0000:00\n  0000-0000 : ata_piix\n");
    EXPECT_NE(machine_->openAtaChannel(0x170, 0x376).find("ioports"), std::string::npos);
    std::filesystem::remove(dir_.file("ioports"));
    const std::string message = machine_->openAtaChannel(0x170, 0x376);
    EXPECT_NE(message.find(dir_.file("ioports")), std::string::npos) << message;
    EXPECT_TRUE(hardware_->granted.empty());
}

// No information is not "free": an /proc/ioports that names no range refuses every channel.
TEST_F(Host, IoportsThatListNothingRefuse) {
    for (const char* text : {"", "\n\n", "garbage without ranges\n"}) {
        dir_.write("ioports", text);
        const std::string message = machine_->openAtaChannel(0x170, 0x376);
        EXPECT_NE(message.find(dir_.file("ioports")), std::string::npos) << message;
        // The Russian text says that the channel is treated as occupied.
        EXPECT_NE(message.find("считает канал занятым"), std::string::npos) << message;
        EXPECT_TRUE(hardware_->granted.empty()) << '"' << text << '"';
    }
    EXPECT_TRUE(IoportsTable::parse("").listsNothing());
    EXPECT_FALSE(IoportsTable::parse(kIoports).listsNothing());
}

TEST_F(Host, KernelRefusingPortAccessIsReported) {
    hardware_->refuse = true;
    // The table leaves this channel free, so the refusal can come only from grant(), and its text
    // must arrive unchanged.
    EXPECT_EQ(machine_->openAtaChannel(0x170, 0x376), "refused by the test");
    EXPECT_EQ(inportb(0x170), 0xFF);
}

TEST_F(Host, TimerPicAndCmosAreTheModels) {
    outportb(0x21, 0xE7);
    EXPECT_EQ(inportb(0x21), 0xE7);
    // 36h selects channel 0 with the low byte first, then the high byte, so the next two writes
    // make the divisor 2000h.
    outportb(0x43, 0x36);
    outportb(0x40, 0x00);
    outportb(0x40, 0x20);
    EXPECT_EQ(machine_->pit().channel0Divisor(), 0x2000u);
    outportb(0x70, 0x0B);
    EXPECT_EQ(inportb(0x71), 0x02);
    EXPECT_TRUE(hardware_->touched.empty());
    EXPECT_STREQ(machine_->name(), "host");
}

TEST_F(Host, PciComesFromSysfs) {
    // Bit 31 enables the access, the device number starts at bit 11 and the function at bit 8, so
    // this is register 0 of 0000:00:01.1. The four bytes in the config file, 86 80 10 70, read as
    // a little-endian word give 70108086h.
    outportd(0xCF8, 0x80000000u | 1 << 11 | 1 << 8);
    EXPECT_EQ(inportd(0xCFC), 0x70108086u);
    outportd(0xCF8, 0x80000000u | 2 << 11);
    // Device 2 has no directory under the PCI root and reads as all ones, just as an empty slot
    // does.
    EXPECT_EQ(inportd(0xCFC), 0xFFFFFFFFu);
}

TEST_F(Host, MissingSerialDeviceMeansNothingOnTheLine) {
    // 80h opens the divisor latch, so the next two writes set divisor 16 (115200 / 16 = 7200
    // baud). Writing 03h closes the latch and selects 8 data bits, no parity and one stop bit;
    // only then does a write to 3F8h send a character.
    outportb(0x3FB, 0x80);
    outportb(0x3F8, 16);
    outportb(0x3F9, 0);
    outportb(0x3FB, 0x03);  // programming the UART tries the device
    outportb(0x3F8, 'x');
    EXPECT_FALSE(machine_->com1Line().isOpen());
    EXPECT_NE(machine_->com1Line().lastError().find("no-such-tty"), std::string::npos);
    // Bit 5 of the line status says the transmit register is empty, so a program polling it before
    // sending doesn't hang when the device is missing.
    EXPECT_EQ(inportb(0x3FD) & 0x20, 0x20);  // the UART itself still works
}

// create() as an ordinary user, in a child process that gives up root first.
TEST(HostCreate, RefusesWithoutRootAndSaysSo) {
    // The child has its own copy of memory, so the error text must travel back through a pipe; the
    // verdict comes as the exit code.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        // Giving up root can't be undone, hence the child process. Code 3 keeps a failed setuid
        // apart from code 1, where create() accepted the user.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
        std::string error;
        const bool refused = HostMachine::create(HostOptions{}, &error) == nullptr;
        [[maybe_unused]] const ssize_t n = write(pipeFds[1], error.data(), error.size());
        // _exit() skips the exit handlers and buffered output copied from the test program, which
        // the parent will run and flush itself.
        _exit(refused ? 0 : 1);
    }
    // The parent's copy of the write end must be closed first, or the read loop below would never
    // see the end of the data.
    close(pipeFds[1]);
    std::string error;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "create() accepted a user without root";
    EXPECT_NE(error.find("root"), std::string::npos) << error;
    // The Russian text tells the user that nothing has been touched.
    EXPECT_NE(error.find("Ничего не тронуто"), std::string::npos) << error;
}

TEST_F(Host, AChannelAnotherProcessWorksOnIsLeftAloneAndNamesIt) {
    // The other program: this machine's copy in a child process, on the secondary channel.
    platform_test::OtherProcess other(
        [this] { return machine_->openAtaChannel(0x170, 0x376).empty(); });
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(dir_.read("morv-ata-170.lock"), std::to_string(other.pid()) + "\n");

    const std::string message = machine_->openAtaChannel(0x170, 0x376);
    EXPECT_NE(message.find("0170h"), std::string::npos) << message;
    EXPECT_NE(message.find("pid " + std::to_string(other.pid())), std::string::npos) << message;
    EXPECT_TRUE(hardware_->granted.empty());
    EXPECT_EQ(inportb(0x177), 0xFF);
    // Another channel is another lock.
    EXPECT_EQ(machine_->openAtaChannel(0x100, 0x10E), "");

    other.finish();
    EXPECT_EQ(machine_->openAtaChannel(0x170, 0x376), "");
    EXPECT_EQ(dir_.read("morv-ata-170.lock"), std::to_string(getpid()) + "\n");
    // Held while the channel is open, so the machine may open it again; let go with it.
    EXPECT_EQ(machine_->openAtaChannel(0x170, 0x376), "");
    platform::setMachine(nullptr);
    machine_.reset();
    std::string refusal;
    EXPECT_TRUE(platform::DriveLock::forChannel(0x170, dir_.path(), &refusal).held()) << refusal;
}

// A job run works on several channels at once: each opened beside the others stays reachable
// and locked; the interactive choice of one channel closes the rest and lets their locks go.
TEST_F(Host, ChannelsOpenedAlongsideStayReachableEachWithItsLock) {
    EXPECT_EQ(machine_->openAtaChannelAlongside(0x100, 0x10E), "");
    EXPECT_EQ(machine_->openAtaChannelAlongside(0x170, 0x376), "");
    EXPECT_EQ(machine_->openAtaChannelAlongside(0x170, 0x376), "");  // master and slave
    EXPECT_EQ(inportb(0x107), 0x50);
    EXPECT_EQ(inportb(0x177), 0x50);
    EXPECT_EQ(hardware_->granted.count(0x107) + hardware_->granted.count(0x177), 2u);
    std::string refusal;
    EXPECT_FALSE(platform::DriveLock::forChannel(0x100, dir_.path(), &refusal).held());
    EXPECT_FALSE(platform::DriveLock::forChannel(0x170, dir_.path(), &refusal).held());

    EXPECT_EQ(machine_->openAtaChannel(0x170, 0x376), "");
    EXPECT_EQ(inportb(0x107), 0xFF);
    EXPECT_EQ(hardware_->granted.count(0x107), 0u);
    EXPECT_TRUE(platform::DriveLock::forChannel(0x100, dir_.path(), &refusal).held()) << refusal;
    EXPECT_EQ(inportb(0x177), 0x50);
}

TEST_F(Host, ALockFileThatIsNoPlainFileIsNotFollowedAndTheChannelStaysShut) {
    dir_.write("elsewhere/keep", "");
    std::filesystem::create_symlink(dir_.file("elsewhere/target"), dir_.file("morv-ata-170.lock"));
    std::filesystem::create_directory(dir_.file("morv-ata-100.lock"));
    for (uint16_t base : {0x170, 0x100}) {
        const std::string message =
            machine_->openAtaChannel(base, static_cast<uint16_t>(base == 0x170 ? 0x376 : 0x10E));
        EXPECT_NE(message, "") << std::hex << base;
        EXPECT_NE(message.find(platform::DriveLock::channelLockPath(base, dir_.path())),
                  std::string::npos)
            << message;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.file("elsewhere/target")));
    EXPECT_TRUE(hardware_->granted.empty());
}

TEST(HostCreate, AsRootEitherStartsOrExplainsWhyNot) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    std::string error;
    auto machine = HostMachine::create(HostOptions{}, &error);
    // Even root can be denied port access, for instance in a container without the capability for
    // it; then the message has to name the call that failed.
    if (!machine) {
        EXPECT_NE(error.find("ioperm"), std::string::npos) << error;
        return;
    }
    EXPECT_EQ(error, "");
    const uint64_t first = machine->readTsc();
    EXPECT_GT(machine->readTsc(), first);
    // Opening no channel and leaving again touches no port; the UARTs' devices stay closed.
    EXPECT_FALSE(machine->com1Line().isOpen());
}

}  // namespace
