#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "morv");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineTest, OptionsComeFirstAndAreNotPositional) {
    const CommandLine line = parse({"--sim=drives.txt", "--com1=/dev/ttyUSB0", "f", "tests.ini"});
    EXPECT_TRUE(line.error.empty());
    EXPECT_EQ(line.machine, MachineChoice::kVirtualPc);
    EXPECT_EQ(line.simProfile, "drives.txt");
    EXPECT_EQ(line.com1Device, "/dev/ttyUSB0");
    EXPECT_EQ(line.positional, (std::vector<std::string>{"f", "tests.ini"}));
}

TEST(CommandLineTest, EachOption) {
    EXPECT_EQ(parse({"--direct"}).machine, MachineChoice::kHostPc);
    EXPECT_EQ(parse({"--direct", "--sim"}).machine, MachineChoice::kVirtualPc);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_EQ(parse({"--com2=/dev/ttyS5"}).com2Device, "/dev/ttyS5");
    EXPECT_TRUE(parse({}).positional.empty());
    const CommandLine device = parse({"--device=/dev/sg2"});
    EXPECT_EQ(device.machine, MachineChoice::kPassThrough);
    EXPECT_EQ(device.devicePath, "/dev/sg2");
}

TEST(CommandLineTest, UnknownOrIncompleteOptionsAreErrors) {
    for (const char* bad :
         {"--bogus", "-x", "--sim=", "--com1=", "--version=2", "--directly", "--device="}) {
        const CommandLine line = parse({bad});
        EXPECT_NE(line.error.find(bad), std::string::npos) << bad;
    }
}

TEST(CommandLineTest, AfterTheFirstArgumentEverythingIsPositional) {
    const CommandLine line = parse({"s", "--help"});
    EXPECT_FALSE(line.help);
    EXPECT_EQ(line.positional, (std::vector<std::string>{"s", "--help"}));
    const CommandLine ended = parse({"--", "--odd.ini"});
    EXPECT_TRUE(ended.error.empty());
    EXPECT_EQ(ended.positional, (std::vector<std::string>{"--odd.ini"}));
    EXPECT_EQ(parse({"-"}).positional, (std::vector<std::string>{"-"}));
}

struct ChoiceCase {
    std::vector<std::string> args;
    uint16_t base, control;
    const char* commandFile;
};

TEST(StartupChoiceTest, PresetsAndCommandFile) {
    const uint16_t recordBase = 0x8C00, recordControl = 0x9002;
    const ChoiceCase cases[] = {
        {{}, recordBase, recordControl, "default.ini"},
        {{"p"}, 0x100, 0x10E, "default.ini"},
        {{"P"}, 0x100, 0x10E, "default.ini"},
        {{"f"}, 0x1F0, 0x3F6, "default.ini"},
        {{"F"}, 0x1F0, 0x3F6, "default.ini"},
        {{"s"}, 0x170, 0x376, "default.ini"},
        {{"S", "a.ini"}, 0x170, 0x376, "a.ini"},
        {{"pp"}, recordBase, recordControl, "default.ini"},
        {{"x", "tests.ini"}, recordBase, recordControl, "tests.ini"},
        {{"tests.ini"}, recordBase, recordControl, "default.ini"},
        {{""}, recordBase, recordControl, "default.ini"},
    };
    for (const ChoiceCase& c : cases) {
        const StartupChoice choice = startupChoice(c.args, recordBase, recordControl);
        const std::string where = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(choice.basePort, c.base) << where;
        EXPECT_EQ(choice.controlPort, c.control) << where;
        EXPECT_EQ(choice.commandFile, c.commandFile) << where;
    }
}

TEST(StartupChoiceTest, LongCommandFilePathIsKeptWhole) {
    const std::string path = "/tmp/" + std::string(300, 'a') + ".ini";
    EXPECT_EQ(startupChoice({"s", path}, 0x170, 0x376).commandFile, path);
}

}  // namespace
