// Every command the drive knows, as a table: the registers written, what polling the status
// register shows (BSY first, then DRQ once per data block, then the final status), how many
// blocks of data move in each direction, and the error register at the end.
#include "sim_fixture.h"

namespace simtest {
namespace {

// Runs each row of a table of ATA commands against a freshly booted simulated drive and checks
// what the host sees through the I/O ports. A row holds the register values to write and the
// outcome to expect. The one parameterised test boots, issues the command with time stopped, lets
// time run, moves the data blocks, then compares status and error. Each row boots its own machine,
// so a freeze lock or feature setting left by one row is not carried into the next.
struct CommandCase {
    const char* name;
    bool ext;
    // A 28-bit case writes only the low byte of each, so a value above FFh would be cut silently
    // there.
    uint16_t features, count;
    uint64_t lba;    // for 28-bit cases the LBA low/mid/high bytes
    uint8_t device;  // 28-bit cases; 48-bit ones use E0h
    uint8_t command;
    // Counted in 512-byte blocks as the host sees them: in is drive to host. The test moves the in
    // blocks before the out blocks, and no row uses both.
    int blocksIn, blocksOut;
    uint8_t finalStatus, error;
};

// Final status 50h is ready without error; 51h adds the ERR bit, and the error register then says
// why: 10h for an address not found, 04h for an aborted command. The limit is 2000000 sectors, so
// the last valid LBA is 1999999 and a two-sector read from there must fail before any block moves.
const CommandCase kCases[] = {
    {"IDENTIFY DEVICE", false, 0, 0, 0, 0xA0, 0xEC, 1, 0, 0x50, 0},
    {"READ SECTORS", false, 0, 2, 100, 0xE0, 0x20, 2, 0, 0x50, 0},
    {"READ SECTORS count 0 = 256", false, 0, 0, 100, 0xE0, 0x20, 256, 0, 0x50, 0},
    {"READ SECTORS without retry", false, 0, 1, 7, 0xE0, 0x21, 1, 0, 0x50, 0},
    {"READ SECTORS EXT", true, 0, 3, 1500000, 0xE0, 0x24, 3, 0, 0x50, 0},
    {"READ SECTORS beyond the maximum", false, 0, 2, 1999999, 0xE0, 0x20, 0, 0, 0x51, 0x10},
    {"WRITE SECTORS", false, 0, 2, 200, 0xE0, 0x30, 0, 2, 0x50, 0},
    {"WRITE SECTORS EXT", true, 0, 1, 1800000, 0xE0, 0x34, 0, 1, 0x50, 0},
    {"WRITE SECTORS beyond the maximum", false, 0, 1, 2000000, 0xE0, 0x30, 0, 0, 0x51, 0x10},
    {"READ VERIFY SECTORS", false, 0, 0, 0, 0xE0, 0x40, 0, 0, 0x50, 0},
    {"READ VERIFY without retry", false, 0, 16, 64, 0xE0, 0x41, 0, 0, 0x50, 0},
    {"READ VERIFY SECTORS EXT", true, 0, 0, 1000000, 0xE0, 0x42, 0, 0, 0x50, 0},
    {"READ VERIFY EXT beyond the maximum", true, 0, 1, 2000000, 0xE0, 0x42, 0, 0, 0x51, 0x10},
    {"SEEK", false, 0, 0, 123456, 0xE0, 0x70, 0, 0, 0x50, 0},
    {"FORMAT TRACK", false, 0, 1, 5000, 0xE0, 0x50, 0, 1, 0x50, 0},
    {"SET FEATURES write cache off", false, 0x82, 0, 0, 0xA0, 0xEF, 0, 0, 0x50, 0},
    {"SET FEATURES write cache on", false, 0x02, 0, 0, 0xA0, 0xEF, 0, 0, 0x50, 0},
    {"SET FEATURES look-ahead off", false, 0x55, 0, 0, 0xA0, 0xEF, 0, 0, 0x50, 0},
    {"SET FEATURES look-ahead on", false, 0xAA, 0, 0, 0xA0, 0xEF, 0, 0, 0x50, 0},
    {"SET FEATURES AAM 80h", false, 0x42, 0x80, 0, 0xA0, 0xEF, 0, 0, 0x50, 0},
    {"SET FEATURES AAM reserved level", false, 0x42, 0x10, 0, 0xA0, 0xEF, 0, 0, 0x51, 0x04},
    {"SET FEATURES AAM off", false, 0xC2, 0, 0, 0xA0, 0xEF, 0, 0, 0x50, 0},
    {"SET FEATURES APM 80h", false, 0x05, 0x80, 0, 0xA0, 0xEF, 0, 0, 0x50, 0},
    {"SET FEATURES APM off", false, 0x85, 0, 0, 0xA0, 0xEF, 0, 0, 0x50, 0},
    {"SET FEATURES UDMA-5", false, 0x03, 0x45, 0, 0xA0, 0xEF, 0, 0, 0x50, 0},
    {"SET FEATURES PIO-4", false, 0x03, 0x0C, 0, 0xA0, 0xEF, 0, 0, 0x50, 0},
    {"SET FEATURES UDMA-7 unsupported", false, 0x03, 0x47, 0, 0xA0, 0xEF, 0, 0, 0x51, 0x04},
    {"SET FEATURES unknown subcommand", false, 0x99, 0, 0, 0xA0, 0xEF, 0, 0, 0x51, 0x04},
    {"READ NATIVE MAX ADDRESS", false, 0, 0, 0, 0xE0, 0xF8, 0, 0, 0x50, 0},
    {"READ NATIVE MAX ADDRESS EXT", true, 0, 0, 0, 0xE0, 0x27, 0, 0, 0x50, 0},
    {"SET MAX ADDRESS without READ NATIVE MAX", false, 0, 0, 1000, 0xE0, 0xF9, 0, 0, 0x51, 0x04},
    {"SMART READ DATA", false, 0xD0, 0, 0xC24F00, 0xA0, 0xB0, 1, 0, 0x50, 0},
    {"SMART READ THRESHOLDS", false, 0xD1, 0, 0xC24F00, 0xA0, 0xB0, 1, 0, 0x50, 0},
    {"SMART AUTOSAVE on", false, 0xD2, 0xF1, 0xC24F00, 0xA0, 0xB0, 0, 0, 0x50, 0},
    {"SMART AUTOSAVE bad count", false, 0xD2, 0x12, 0xC24F00, 0xA0, 0xB0, 0, 0, 0x51, 0x04},
    {"SMART EXECUTE OFF-LINE short", false, 0xD4, 0, 0xC24F01, 0xA0, 0xB0, 0, 0, 0x50, 0},
    {"SMART EXECUTE OFF-LINE unknown test", false, 0xD4, 0, 0xC24F40, 0xA0, 0xB0, 0, 0, 0x51, 0x04},
    {"SMART READ LOG 01h", false, 0xD5, 1, 0xC24F01, 0xA0, 0xB0, 1, 0, 0x50, 0},
    {"SMART READ LOG 06h", false, 0xD5, 1, 0xC24F06, 0xA0, 0xB0, 1, 0, 0x50, 0},
    {"SMART READ LOG unknown address", false, 0xD5, 1, 0xC24F09, 0xA0, 0xB0, 0, 0, 0x51, 0x04},
    {"SMART ENABLE OPERATIONS", false, 0xD8, 0, 0xC24F00, 0xA0, 0xB0, 0, 0, 0x50, 0},
    {"SMART DISABLE OPERATIONS", false, 0xD9, 0, 0xC24F00, 0xA0, 0xB0, 0, 0, 0x50, 0},
    {"SMART RETURN STATUS", false, 0xDA, 0, 0xC24F00, 0xA0, 0xB0, 0, 0, 0x50, 0},
    {"SMART without the 4Fh/C2h key", false, 0xD0, 0, 0x000000, 0xA0, 0xB0, 0, 0, 0x51, 0x04},
    {"SECURITY SET PASSWORD", false, 0, 0, 0, 0xA0, 0xF1, 0, 1, 0x50, 0},
    {"SECURITY UNLOCK without a password", false, 0, 0, 0, 0xA0, 0xF2, 0, 0, 0x51, 0x04},
    {"SECURITY ERASE PREPARE", false, 0, 0, 0, 0xA0, 0xF3, 0, 0, 0x50, 0},
    {"SECURITY ERASE UNIT without prepare", false, 0, 0, 0, 0xA0, 0xF4, 0, 1, 0x51, 0x04},
    {"SECURITY FREEZE LOCK", false, 0, 0, 0, 0xA0, 0xF5, 0, 0, 0x50, 0},
    {"SECURITY DISABLE PASSWORD without one", false, 0, 0, 0, 0xA0, 0xF6, 0, 0, 0x51, 0x04},
    {"EXECUTE DEVICE DIAGNOSTIC", false, 0, 0, 0, 0xA0, 0x90, 0, 0, 0x50, 0x01},
    {"DOWNLOAD MICROCODE temporary", false, 0x01, 2, 0, 0xA0, 0x92, 0, 2, 0x50, 0},
    {"DOWNLOAD MICROCODE save", false, 0x07, 1, 0, 0xA0, 0x92, 0, 1, 0x50, 0},
    {"DOWNLOAD MICROCODE unknown subcommand", false, 0x03, 1, 0, 0xA0, 0x92, 0, 0, 0x51, 0x04},
    {"STANDBY IMMEDIATE", false, 0, 0, 0, 0xA0, 0xE0, 0, 0, 0x50, 0},
    {"IDLE IMMEDIATE", false, 0, 0, 0, 0xA0, 0xE1, 0, 0, 0x50, 0},
    {"CHECK POWER MODE", false, 0, 0, 0, 0xA0, 0xE5, 0, 0, 0x50, 0},
    {"FLUSH CACHE", false, 0, 0, 0, 0xA0, 0xE7, 0, 0, 0x50, 0},
    {"READ BUFFER", false, 0, 0, 0, 0xA0, 0xE4, 1, 0, 0x50, 0},
    {"WRITE BUFFER", false, 0, 0, 0, 0xA0, 0xE8, 0, 1, 0x50, 0},
    {"NOP always aborts", false, 0, 0, 0, 0xA0, 0x00, 0, 0, 0x51, 0x04},
    {"READ DMA is not there", false, 0, 1, 0, 0xE0, 0xC8, 0, 0, 0x51, 0x04},
    {"IDENTIFY PACKET DEVICE on a disk", false, 0, 0, 0, 0xA0, 0xA1, 0, 0, 0x51, 0x04},
    {"PACKET on a disk", false, 0, 0, 0, 0xA0, 0xA0, 0, 0, 0x51, 0x04},
};

class ConformanceTest : public SimFixture, public ::testing::WithParamInterface<CommandCase> {};

// These keys continue the drive section that the test's boot text ends with. The native size is
// larger than the 2000000 sectors set there, so the "beyond the maximum" rows hit the visible
// limit while the medium itself goes on.
const char* kDrive =
    "lba48 yes\nsecurity yes\nhpa yes\nnative-sectors 2100000\naam yes\napm yes\n"
    "overhead 1\nreset-time 1\nspin-up 20\nsectors-per-track 500\nzones 80 40\n";

TEST_P(ConformanceTest, StatusSequenceDataAndError) {
    const CommandCase& c = GetParam();
    boot(
        "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
        "[drive primary master]\nsectors 2000000\n" +
        std::string(kDrive));
    // Time must stop before the command is issued: with 1 ms of overhead, a late host thread could
    // otherwise find BSY already clear in the check below.
    freezeTime();
    if (c.ext) {
        issue48(0x1F0, c.command, c.lba, c.count, c.features);
    } else {
        // The LBA is split over three registers: C24F00h gives low 00h, mid 4Fh and high C2h,
        // which is how the SMART rows pass their key. Bits above 23 are dropped; they would have
        // to go in the device value.
        issue(0x1F0, static_cast<uint8_t>(c.features), static_cast<uint8_t>(c.count),
              static_cast<uint8_t>(c.lba), static_cast<uint8_t>(c.lba >> 8),
              static_cast<uint8_t>(c.lba >> 16), c.device, c.command);
    }
    // The command register write sets BSY at once.
    EXPECT_EQ(inportb(0x3F6) & 0x80, 0x80);
    // A thousand times real speed, so the 1 ms overhead passes in about a microsecond of host
    // time.
    pc().setTimeScale(1000);
    std::vector<uint8_t> data(512, 0x5A);
    // One round per block. READ SECTORS with count 2 goes round twice, each time ending at 58h,
    // and then finishes at 50h; a row without data skips the loop.
    for (int block = 0; block < c.blocksIn + c.blocksOut; ++block) {
        std::vector<uint8_t> seen = statusSequence();
        // Has to be fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(seen.empty());
        ASSERT_EQ(seen.back(), 0x58) << "block " << block;
        // Each status before the last must have BSY set and DRQ clear; the mask 88h tests both
        // bits at once.
        for (size_t i = 0; i + 1 < seen.size(); ++i)
            EXPECT_EQ(seen[i] & 0x88, 0x80) << "block " << block;
        if (block < c.blocksIn) {
            std::vector<uint16_t> words(256);
            // 256 words are exactly one block. Reading fewer would leave DRQ up and the next round
            // would not see BSY first.
            insw(0x1F0, words.data(), 256);
        } else {
            std::vector<uint16_t> words(256, 0x1234);
            outsw(0x1F0, words.data(), 256);
        }
    }
    EXPECT_EQ(waitReady(), c.finalStatus);
    // Compared for successful rows too: EXECUTE DEVICE DIAGNOSTIC ends with status 50h but leaves
    // its result code 01h here.
    EXPECT_EQ(error(), c.error);
    // No more data is offered.
    EXPECT_EQ(inportb(0x3F6) & 0x08, 0);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// two rows must differ in more than punctuation. "SET FEATURES UDMA-5" becomes
// SET_FEATURES_UDMA_5.
INSTANTIATE_TEST_SUITE_P(Commands, ConformanceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
}  // namespace simtest
