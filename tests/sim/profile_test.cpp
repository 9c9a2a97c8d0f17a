// Profiles: the built-in machine, good and bad profile text, and replaying real drives from
// IDENTIFY/SMART hex files (the corpus in the shared folder; skipped when it is absent).
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "sim/default_profile_text.h"
#include "sim_fixture.h"
#include "support/shared_corpus.h"

namespace simtest {
namespace {

using ProfileTest = SimFixture;

// Checks the built-in machine from two sides: drive state is read through pc(), and the healthy
// drive is also asked over its ports, so the IDENTIFY words a host would see are covered too.
// Pointers are checked with ASSERT before use, because a missing drive must end the test rather
// than crash it.
TEST_F(ProfileTest, DefaultMachineHasTheDrivesANewUserNeeds) {
    bootDefault();
    sim::Drive* big = pc().drive(0x170, 0);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->lba48());
    // 2^28 sectors is the most that 28-bit addresses can reach, so a larger count means the end of
    // this drive takes 48-bit commands.
    EXPECT_GT(big->address().sectors, 1ull << 28);
    EXPECT_GT(big->address().nativeSectors, big->address().sectors);  // a host protected area
    EXPECT_TRUE(big->supports(83, 9));                                // AAM
    EXPECT_TRUE(big->security().supported());
    EXPECT_GE(big->faults().sectors().size(), 5u);

    sim::Drive* healthy = pc().drive(0x1F0, 0);
    ASSERT_NE(healthy, nullptr);
    EXPECT_FALSE(healthy->lba48());
    EXPECT_TRUE(healthy->faults().sectors().empty());
    outportb(0x1F6, 0xA0);
    // EC is IDENTIFY DEVICE. It returns one 512-byte block, which word() reads as 256
    // little-endian words.
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
    auto id = readBlock();
    EXPECT_EQ(word(id, 80), 0x007E);       // ATA-1..6
    EXPECT_EQ(word(id, 88) & 0xFF, 0x3F);  // UDMA 0-5
    EXPECT_EQ(word(id, 88) >> 8, 0x20);    // UDMA-5 selected

    // The packet device may sit on any channel in either position. The flag stays true once one is
    // found, and the null test comes first in the && so an empty position is not dereferenced.
    bool atapi = false;
    for (const auto& c : pc().channels())
        for (int u = 0; u < 2; ++u) atapi = atapi || (c->drive(u) && c->drive(u)->isAtapi());
    EXPECT_TRUE(atapi);
    ASSERT_NE(pc().channelNamed("addin"), nullptr);
    EXPECT_NE(pc().channelNamed("addin")->drive(0), nullptr);
    ASSERT_NE(pc().channel(0x100), nullptr);
    EXPECT_NE(pc().console(1), nullptr);
}

// Parses the text and checks the fields, then boots the same text so that one setting, the no-drq
// fault, is also seen to act on the running drive.
TEST_F(ProfileTest, GoodProfileWithEveryKindOfSection) {
    // The values are picked so that a wrong reading shows. Ports, PCI ids and opcodes are hex
    // without a prefix, sectors takes 0x, and strings may hold blanks or look like numbers.
    const char* text = R"(# a comment
[machine]
com1 none
com2 console
[channel main]
base 1F0
control 3F6   # trailing comment
[drive main master]
model "MY DRIVE  WITH BLANKS"
serial 123
firmware 0x10
sectors 0x1000
udma none
smart no
write-cache off
look-ahead none
defect slow 5 count 2 ms 40
fault no-drq command EC times 2
attribute 9 0032 100 100 0 5
identify-word 75 001F
[atapi main slave]
medium no
[pci 0:1F.1]
vendor 8086
device 24DB
class 01018A
bar4 io FFA0 16
ide-timing A307 8000
)";
    sim::Profile p;
    std::string error;
    ASSERT_TRUE(sim::parseProfile(text, &p, &error)) << error;
    ASSERT_EQ(p.drives.size(), 2u);
    const sim::DriveProfile& d = p.drives[0];
    EXPECT_EQ(d.model, "MY DRIVE  WITH BLANKS");
    // A firmware revision is text even when it looks like a number: 0x10 must not turn into 16.
    EXPECT_EQ(d.firmware, "0x10");
    EXPECT_EQ(d.sectors, 4096u);
    // UDMA mode 0 is a real mode, so "none" is stored as -1.
    EXPECT_EQ(d.udmaMax, -1);
    EXPECT_FALSE(d.smart);
    // "off" and "none" differ. With "off" the drive still has the write cache but starts with it
    // disabled; "none", as given for look-ahead, takes the feature away.
    EXPECT_TRUE(d.writeCache);
    EXPECT_FALSE(d.writeCacheEnabled);
    EXPECT_FALSE(d.lookAhead);
    ASSERT_EQ(d.defects.size(), 1u);
    EXPECT_EQ(d.defects[0].count, 2u);
    EXPECT_EQ(d.defects[0].fault.slowMs, 40u);
    ASSERT_EQ(d.commandFaults.size(), 1u);
    EXPECT_EQ(d.commandFaults[0].opcode, 0xEC);
    // "times 2" becomes a countdown of the failures still to come, here untouched because nothing
    // has run yet.
    EXPECT_EQ(d.commandFaults[0].remaining, 2u);
    // Drives keep the order of the text, so index 1 is the [atapi main slave] section.
    EXPECT_TRUE(p.drives[1].atapi);
    EXPECT_FALSE(p.drives[1].atapiMedium);
    EXPECT_EQ(p.com1, sim::SerialPeer::None);
    EXPECT_EQ(p.com2, sim::SerialPeer::DriveConsole);
    ASSERT_EQ(p.pci.size(), 1u);
    // Bus, device and function are read as hex: 0:1F.1 is device 31, function 1.
    EXPECT_EQ(p.pci[0].device, 0x1F);
    EXPECT_EQ(p.pci[0].function, 1);
    EXPECT_EQ(p.pci[0].bars[4].address, 0xFFA0u);
    boot(text);
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
    // 50h is ready (40h) plus seek complete (10h). A working IDENTIFY would also show DRQ (08h),
    // giving 58h; its absence without an error bit is the fault at work.
    EXPECT_EQ(waitReady(), 0x50);  // the no-drq fault
}

using namespace std::string_view_literals;

// The text is a string_view because one case holds a NUL byte. A plain C string would end there
// and the parser would never see the rest.
struct BadCase {
    std::string_view text;
    const char* message;  // the whole message, line number first
};

const BadCase kBadProfiles[] = {
    {"[machine]\ncom1 modem\n", "line 2: 'modem' is not console, pty or none"},
    {"sectors 5\n", "line 1: 'sectors' outside of a section"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a middle]\n",
     "line 4: 'middle' is not master or slave"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nsectors lots\n",
     "line 5: 'lots' is not a number"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nsectors 10\ncolour red\n",
     "line 6: unknown key 'colour' in a drive section"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive b master]\nsectors 10\n",
     "line 4: no channel named 'b'"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\n", "line 4: the drive needs 'sectors'"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nsectors 300000000\n",
     "line 4: more than 268435455 sectors need 'lba48 yes'"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nsectors 10\ndefect soft 3\n",
     "line 6: 'soft' is not unc, pending, format, slow or idnf"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nsectors 10\ndefect slow 3\n",
     "line 6: a slow defect needs 'ms N'"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nmodel \"open\n",
     "line 5: unterminated quote"},
    {"[channel a]\nbase 1F0\n", "line 1: channel 'a' needs base and control (or pci)"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[channel a]\n", "line 4: channel 'a' is defined twice"},
    {"[pci 0:40.0]\n", "line 1: PCI address '0:40.0' is not bus:device.function"},
    {"[pci 0:1.0]\nbar0 io 1001 8\n", "line 2: BAR address is not aligned to its size"},
    {"[pci 0:1.0]\nbar0 io 1000 6\n", "line 2: BAR size 6 is not a power of two of at least 4"},
    {"[channel x]\npci 0:9.0\n", "line 1: channel 'x': no [pci 0:9.0] section"},
    // A number beyond its field is refused, never wrapped into range (bus 2^32 is not bus 0).
    {"[pci 100000000:1f.1]\n", "line 1: PCI address '100000000:1f.1' is not bus:device.function"},
    {"[pci 0:10000001f.1]\n", "line 1: PCI address '0:10000001f.1' is not bus:device.function"},
    {"[pci 0:1f.100000001]\n", "line 1: PCI address '0:1f.100000001' is not bus:device.function"},
    {"[pci 10000000000000000:0.0]\n",
     "line 1: PCI address '10000000000000000:0.0' is not bus:device.function"},
    {"[pci 0:9.0]\nbar0 io D000 8\nbar1 io D400 4\n[channel x]\npci 100000000:9.0\n",
     "line 5: '100000000:9.0' is not bus:device.function"},
    {"[wheel]\n", "line 1: unknown section '[wheel]'"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nsectors 10\n[atapi a master]\n",
     "line 6: two devices at a master"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nsectors 10\nrpm\n",
     "line 6: 'rpm' needs a value"},
    // An empty quoted word as the key is a key like any other, not a section header.
    {"\"\" 5\n", "line 1: '' outside of a section"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nsectors 10\n\"\" yes\n",
     "line 6: unknown key '' in a drive section"},
    // Times and speeds the drive's timing could not hold in nanoseconds.
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nsectors 10\noverhead 1e300\n",
     "line 6: 1e300 ms is more than an hour"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nsectors 10\nseek 1 inf 20\n",
     "line 6: 'inf' is not a time in ms"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nsectors 10\nzones 80 1e-300\n",
     "line 6: 1e-300 MB/s is below 0.001 MB/s"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[drive a master]\nsectors 10\nzones nan\n",
     "line 6: 'nan' is not a speed in MB/s"},
    // Nothing to run on.
    {"", "no channels and no drives: the machine would be empty"},
    {"# only a comment\n[machine]\ncom1 none\n",
     "no channels and no drives: the machine would be empty"},
    {"[machine]\ncom1 none\ncom2 none\n", "no channels and no drives: the machine would be empty"},
    // A channel on ports the machine's own devices or another channel decode.
    {"[channel a]\nbase CF8\ncontrol 3F6\n",
     "line 1: channel 'a': ports CF8h-CFFh overlap PCI configuration (CF8h-CFFh)"},
    {"[channel a]\nbase 3F8\ncontrol 376\n",
     "line 1: channel 'a': ports 3F8h-3FFh overlap COM1 (3F8h-3FFh)"},
    {"[channel a]\nbase 2F4\ncontrol 376\n",
     "line 1: channel 'a': ports 2F4h-2FBh overlap COM2 (2F8h-2FFh)"},
    {"[channel a]\nbase 1F0\ncontrol 2FA\n",
     "line 1: channel 'a': ports 2FAh overlap COM2 (2F8h-2FFh)"},
    {"[channel a]\nbase 40\ncontrol 3F6\n",
     "line 1: channel 'a': ports 40h-47h overlap the timer (40h-43h)"},
    {"[channel a]\nbase 1C\ncontrol 3F6\n",
     "line 1: channel 'a': ports 1Ch-23h overlap the interrupt controller (20h-21h)"},
    {"[channel a]\nbase 1F0\ncontrol 71\n",
     "line 1: channel 'a': ports 71h overlap the CMOS clock (70h-71h)"},
    {"[channel a]\nbase 1F0\ncontrol 1F7\n",
     "line 1: channel 'a': control port 1F7h is inside its command block 1F0h-1F7h"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[channel b]\nbase 1F4\ncontrol 376\n",
     "line 4: channel 'b': ports 1F4h-1FBh overlap channel 'a' (1F0h-1F7h)"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[channel b]\nbase 170\ncontrol 3F6\n",
     "line 4: channel 'b': ports 3F6h overlap channel 'a' (3F6h)"},
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[channel b]\nbase 3F0\ncontrol 376\n",
     "line 4: channel 'b': ports 3F0h-3F7h overlap channel 'a' (3F6h)"},
    // A channel behind PCI BARs is placed where the BARs are at power on.
    {"[channel a]\nbase 1F0\ncontrol 3F6\n[pci 0:9.0]\nbar0 io 1F0 8\nbar1 io 3F4 4\n"
     "[channel b]\npci 0:9.0\n",
     "line 7: channel 'b': ports 1F0h-1F7h overlap channel 'a' (1F0h-1F7h)"},
    // The bad word of a line is echoed with its control characters escaped.
    {"[machine]\ncom1 \"\x1b]0;owned\x07\x1b[2J\"\n",
     "line 2: '\\x1b]0;owned\\x07\\x1b[2J' is not console, pty or none"},
    {"[wheel\0of fortune]\n"sv, "line 1: unknown section '[wheel\\0of fortune]'"},
    {"[machine]\ncom1 caf\xc3\xa9\xff\xc2\x9b\n",
     "line 2: 'caf\xc3\xa9\\xff\\xc2\\x9b' is not console, pty or none"},
};

TEST_F(ProfileTest, BadProfilesNameTheLineAndTheProblem) {
    for (const BadCase& c : kBadProfiles) {
        sim::Profile p;
        std::string error;
        // The string is built from the view with its full length, which keeps an embedded NUL.
        // Profile and error are new for each case, so nothing carries over from the one before.
        EXPECT_FALSE(sim::parseProfile(std::string(c.text), &p, &error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

// The fields are hex: bus up to FF, device up to 1F, function up to 7. Signs and 0x prefixes,
// which the C library's number readers would accept, must be refused, as must empty fields and
// anything after the function.
TEST(PciAddress, TakesHexFieldsWithinTheirRangesOnly) {
    struct Case {
        const char* text;
        bool ok;
        sim::PciAddress address;
    };
    const Case cases[] = {
        {"0:1f.1", true, {0, 0x1F, 1}},
        {"FF:1F.7", true, {0xFF, 0x1F, 7}},
        {"00ff:001f.07", true, {0xFF, 0x1F, 7}},  // leading zeros are only zeros
        {"100:0.0", false, {}},
        {"0:20.0", false, {}},
        {"0:0.8", false, {}},
        {"100000000:1f.1", false, {}},  // 2^32: a 32-bit read would make it bus 0
        {"-0:1.0", false, {}},
        {"+1:1.0", false, {}},
        {"0x1:1.0", false, {}},
        {"0:1f", false, {}},
        {":1.0", false, {}},
        {"0:.1", false, {}},
        {"0:1.", false, {}},
        {"0:1.0.0", false, {}},
        {"0:1.0x", false, {}},
        {"0.1:0", false, {}},
    };
    // This differs from every address expected below, so it catches both a failed parse that
    // writes to its output and a successful one that writes nothing.
    const sim::PciAddress untouched{0x12, 0x03, 0x04};
    for (const Case& c : cases) {
        sim::PciAddress a = untouched;
        EXPECT_EQ(sim::parsePciAddress(c.text, &a), c.ok) << c.text;
        EXPECT_TRUE(a == (c.ok ? c.address : untouched)) << c.text;
    }
}

TEST_F(ProfileTest, ProfileFileAndItsErrorsNameTheFile) {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char dir[] = "/tmp/sim_profile_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/pc.profile";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before makeVirtualPc reads it.
    std::ofstream(path)
        << "[machine]\ncom1 none\n[channel p]\nbase 1F0\ncontrol 3F6\n[drive p master]\n"
           "smart-data-file data.hex\nsectors 100\n";
    std::string error;
    // data.hex is never created, so loading must fail, and the message shows which directory was
    // searched.
    EXPECT_EQ(sim::makeVirtualPc(path, &error), nullptr);
    EXPECT_NE(error.find(std::string(dir) + "/data.hex"), std::string::npos)
        << error;  // relative to the profile
    // Opening the stream again truncates the file, so only these two lines remain.
    std::ofstream(path) << "[machine]\ncom1 maybe\n";
    EXPECT_EQ(sim::makeVirtualPc(path, &error), nullptr);
    EXPECT_EQ(error, path + ": line 2: 'maybe' is not console, pty or none");
    EXPECT_EQ(sim::makeVirtualPc(std::string(dir) + "/missing", &error), nullptr);
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    // The file goes first, because rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(dir);
}

// ---- replaying real drives ----

std::vector<std::string> corpusDrives() {
    // Gathers the names of the .hex files with the suffix cut off, since the same name also leads
    // to the SMART files. A directory that cannot be opened gives an empty list.
    std::vector<std::string> names;
    std::string dir = std::string(MORV_SHARED_DIR) + "/corpus-libatasmart/identify";
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // The length test comes first because size() - 4 is unsigned and would wrap for a shorter
        // name. It also drops a file called just ".hex".
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".hex") == 0)
            names.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
    // readdir promises no order; sorting makes every run go through the drives in the same
    // sequence.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads blank-separated hex numbers, one 16-bit word each. A file that cannot be opened gives an
// empty vector, and a token that is not hex makes stoul throw.
std::vector<uint16_t> hexWords(const std::string& path) {
    std::ifstream in(path);
    std::vector<uint16_t> words;
    std::string token;
    while (in >> token) words.push_back(static_cast<uint16_t>(std::stoul(token, nullptr, 16)));
    return words;
}

// For each recording, boots a machine whose only drive is built from the files, then reads the
// data back over the ports and compares it with the files as read by the test itself.
TEST_F(ProfileTest, RealDrivesReplayTheirIdentifyAndSmartDataExactly) {
    std::vector<std::string> drives = corpusDrives();
    MORV_NEED_CORPUS(drives.empty() ? std::string() : drives.front(), "recordings of real drives");
    std::string root = std::string(MORV_SHARED_DIR) + "/corpus-libatasmart/";
    for (const std::string& name : drives) {
        // Adds the drive's name to any failure message inside the loop.
        SCOPED_TRACE(name);
        // No sector count is given, as the capacity has to come from the IDENTIFY data.
        std::string text =
            "[machine]\ncom1 none\n[channel p]\nbase 1F0\ncontrol 3F6\n[drive p master]\nlatency "
            "none\n"
            "identify-file " +
            root + "identify/" + name + ".hex\n";
        std::string data = root + "smart/" + name + "-data.hex",
                    thresholds = root + "smart/" + name + "-thresholds.hex";
        // The profile names both SMART files or neither, so a recording with just one of them is
        // replayed without SMART.
        bool haveSmart = access(data.c_str(), R_OK) == 0 && access(thresholds.c_str(), R_OK) == 0;
        if (haveSmart)
            text += "smart-data-file " + data + "\nsmart-thresholds-file " + thresholds + "\n";
        boot(text);
        std::vector<uint16_t> expected = hexWords(root + "identify/" + name + ".hex");
        issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
        std::vector<uint8_t> got = readBlock();
        for (unsigned i = 0; i < 256; ++i) EXPECT_EQ(word(got, i), expected[i]) << "word " << i;

        // The capacity and feature set follow the data.
        const sim::Drive& d = drive();
        // Word 83 bit 10 reports the 48-bit feature set.
        bool lba48 = (expected[83] >> 10) & 1;
        // Capacities are stored low word first: words 60-61 for 28-bit, 100-102 here for 48-bit.
        // For example word 60 = 0000h and word 61 = 0010h make 100000h, or 1048576 sectors. The
        // cast to 64 bits must come before the shift, as shifting an int by 32 is undefined.
        uint64_t sectors = lba48 ? (expected[100] | (uint64_t{expected[101]} << 16) |
                                    (uint64_t{expected[102]} << 32))
                                 : (expected[60] | (uint64_t{expected[61]} << 16));
        // A recording that states no capacity gives nothing to compare with.
        if (sectors != 0) {
            EXPECT_EQ(pc().drive(0x1F0, 0)->address().sectors, sectors);
        }
        EXPECT_EQ(d.lba48(), lba48);
        issue28(0x1F0, 0x20, 0, 1);
        // The mask keeps DRQ (08h) and ERR (01h). In word 128, bit 1 means security enabled and
        // bit 2 locked: 0007h has both, so the read must fail with 01h, while 0003h is unlocked
        // and must offer data with 08h.
        EXPECT_EQ(waitReady() & 0x09,
                  ((expected[128] & 0x06) == 0x06) ? 0x01 : 0x08);  // locked drives refuse

        // Word 82 bit 0 says SMART is supported and word 85 bit 0 that it is enabled. A drive with
        // SMART disabled aborts the read below, so both are needed.
        bool smartOn = (expected[82] & 1) && (expected[85] & 1);
        if (haveSmart && smartOn) {
            outportb(0x3F6, 0x04);  // leave the data phase of the read, if any
            outportb(0x3F6, 0x00);
            // A soft reset raises BSY, and the next command may only be written once it has
            // cleared.
            waitReady();
            // B0h is SMART and D0h in the features register selects READ DATA. The 4Fh and C2h in
            // the cylinder registers are the key the standard requires; without them the command
            // aborts.
            issue(0x1F0, 0xD0, 0, 0, 0x4F, 0xC2, 0xA0, 0xB0);
            std::vector<uint8_t> sector = readBlock();
            // The SMART files hold one byte per token, not one word. The values are kept in 16
            // bits so that a token above FFh fails the comparison instead of being cut to fit.
            std::vector<uint16_t> bytes;
            std::ifstream in(data);
            std::string token;
            while (in >> token)
                bytes.push_back(static_cast<uint16_t>(std::stoul(token, nullptr, 16)));
            // Must be an ASSERT, because the loop below indexes all 512 entries.
            ASSERT_EQ(bytes.size(), 512u);
            for (unsigned i = 0; i < 512; ++i) EXPECT_EQ(sector[i], bytes[i]) << "byte " << i;
        }
        // Unregister the machine before destroying it, so the platform is not left pointing at a
        // dead object while the next one is set up.
        platform::setMachine(nullptr);
        pc_.reset();
    }
}

}  // namespace
}  // namespace simtest
