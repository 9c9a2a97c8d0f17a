// SET FEATURES as IDENTIFY DEVICE reports it afterwards: each subcommand moves exactly the bits
// and levels the command set ties to it (words 85, 86, 91, 94, 63 and 88), and the mandatory
// power management feature set (words 82 and 85 bit 3) stays supported and enabled whatever
// happens to advanced power management (words 83 and 86 bit 3, level in word 91).
#include "sim_fixture.h"

namespace simtest {
namespace {

struct SubCommand {
    uint8_t features, count;
};

struct FeatureCase {
    const char* name;
    std::vector<SubCommand> commands;
    unsigned word;
    uint16_t mask, value;
};

const FeatureCase kFeatureCases[] = {
    {"write cache off", {{0x82, 0}}, 85, 0x0020, 0x0000},
    {"write cache on again", {{0x82, 0}, {0x02, 0}}, 85, 0x0020, 0x0020},
    {"look-ahead off", {{0x55, 0}}, 85, 0x0040, 0x0000},
    {"look-ahead on again", {{0x55, 0}, {0xAA, 0}}, 85, 0x0040, 0x0040},
    {"AAM at 80h: enabled", {{0x42, 0x80}}, 86, 0x0200, 0x0200},
    {"AAM at 80h: current level", {{0x42, 0x80}}, 94, 0x00FF, 0x0080},
    {"AAM off", {{0x42, 0x80}, {0xC2, 0}}, 86, 0x0200, 0x0000},
    {"APM at 80h: enabled", {{0x05, 0x80}}, 86, 0x0008, 0x0008},
    {"APM at 80h: current level", {{0x05, 0x80}}, 91, 0x00FF, 0x0080},
    {"APM at FEh: current level", {{0x05, 0x80}, {0x05, 0xFE}}, 91, 0x00FF, 0x00FE},
    {"APM off", {{0x05, 0x80}, {0x85, 0}}, 86, 0x0008, 0x0000},
    {"APM off: still supported", {{0x85, 0}}, 83, 0x0008, 0x0008},
    {"APM off: power management supported", {{0x85, 0}}, 82, 0x0008, 0x0008},
    {"APM off: power management enabled", {{0x85, 0}}, 85, 0x0008, 0x0008},
    {"APM on: power management enabled", {{0x05, 0x01}}, 85, 0x0008, 0x0008},
    {"UDMA-2 selected", {{0x03, 0x42}}, 88, 0xFF00, 0x0400},
    {"UDMA-5 selected", {{0x03, 0x45}}, 88, 0xFF00, 0x2000},
    {"MWDMA-2 selected", {{0x03, 0x22}}, 63, 0xFF00, 0x0400},
    {"MWDMA-2 deselects Ultra DMA", {{0x03, 0x45}, {0x03, 0x22}}, 88, 0xFF00, 0x0000},
};

class SetFeaturesIdentifyTest : public SimFixture,
                                public ::testing::WithParamInterface<FeatureCase> {};

TEST_P(SetFeaturesIdentifyTest, IdentifyReflectsTheSubcommand) {
    const FeatureCase& c = GetParam();
    boot(
        quickDrive("apm yes\napm-level 40\naam yes\nwrite-cache on\nlook-ahead on\n"
                   "udma 5\nmwdma 2"));
    for (const SubCommand& s : c.commands) {
        issue(0x1F0, s.features, s.count, 0, 0, 0, 0xA0, 0xEF);
        ASSERT_EQ(waitReady(), 0x50) << std::hex << int(s.features) << " " << int(s.count);
    }
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
    const std::vector<uint8_t> id = readBlock();
    EXPECT_EQ(word(id, c.word) & c.mask, c.value) << "word " << c.word;
}

INSTANTIATE_TEST_SUITE_P(Subcommands, SetFeaturesIdentifyTest, ::testing::ValuesIn(kFeatureCases),
                         [](const ::testing::TestParamInfo<FeatureCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A drive without advanced power management: 05h aborts, words 83/86 bit 3 and 91 stay clear,
// and the power management feature set is still reported supported and enabled.
TEST_F(SetFeaturesIdentifyTest, WithoutApmTheSubcommandAbortsAndPowerManagementRemains) {
    boot(quickDrive("apm no"));
    issue(0x1F0, 0x05, 0x80, 0, 0, 0, 0xA0, 0xEF);
    EXPECT_EQ(waitReady(), 0x51);
    EXPECT_EQ(error(), 0x04);
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
    const std::vector<uint8_t> id = readBlock();
    EXPECT_EQ(word(id, 83) & 0x0008, 0);
    EXPECT_EQ(word(id, 86) & 0x0008, 0);
    EXPECT_EQ(word(id, 91), 0);
    EXPECT_EQ(word(id, 82) & 0x0008, 0x0008);
    EXPECT_EQ(word(id, 85) & 0x0008, 0x0008);
}

}  // namespace
}  // namespace simtest
