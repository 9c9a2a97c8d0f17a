/*
 * Runs argument lists through parseCommandLine, and word lists through startupChoice, then
 * compares the fields that come back with the expected ones. The first set of tests covers the two
 * stages of reading a line: options are sorted from positional words, and a mistake is reported in
 * the error field instead of by an exception. The second set covers what the positional words
 * mean: the first may select a port pair, the second names the command file. Most cases stand in
 * tables, so a new one is usually a new row.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts a program name in front, since the parser gets its list as main does, with the arguments
// proper starting at index 1. The vector is a copy, so the insertion leaves the caller's list
// alone. No null pointer closes the array, so the parser has to go by the count.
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
    // When two options choose a machine, the later one wins.
    EXPECT_EQ(parse({"--direct", "--sim"}).machine, MachineChoice::kVirtualPc);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_EQ(parse({"--com2=/dev/ttyS5"}).com2Device, "/dev/ttyS5");
    EXPECT_TRUE(parse({}).positional.empty());
    // One option sets two fields here: it selects the pass-through machine and stores the path.
    const CommandLine device = parse({"--device=/dev/sg2"});
    EXPECT_EQ(device.machine, MachineChoice::kPassThrough);
    EXPECT_EQ(device.devicePath, "/dev/sg2");
}

TEST(CommandLineTest, UnknownOrIncompleteOptionsAreErrors) {
    // "--directly" shows that a longer word is not taken for the option it begins with. "--sim="
    // is an error although a bare "--sim" is not: an equals sign promises a value.
    for (const char* bad :
         {"--bogus", "-x", "--sim=", "--com1=", "--version=2", "--directly", "--device="}) {
        const CommandLine line = parse({bad});
        // The message has to contain the argument as it was typed, so for "--version=2" the value
        // as well.
        EXPECT_NE(line.error.find(bad), std::string::npos) << bad << ": " << line.error;
    }
}

TEST(CommandLineTest, ShortFormsOfHelpAndVersion) {
    EXPECT_TRUE(parse({"-h"}).help);
    EXPECT_TRUE(parse({"-V"}).version);
    EXPECT_FALSE(parse({"-hV"}).error.empty());  // no bundling of short options
}

// Options stand anywhere before "--" (GNU order); values follow "=" or a blank.
struct LineCase {
    // The arguments without the program name, which parse() adds.
    std::vector<const char*> args;
    MachineChoice machine;
    // Expected texts; an empty one means that the option was absent or, for --sim, had no value.
    const char* profile;
    const char* com1;
    std::vector<std::string> positional;
    bool help;
};

TEST(CommandLineTest, GnuOrderAndValuesAfterABlank) {
    using P = std::vector<std::string>;
    // The virtual PC is also the machine when no option chooses one, so rows that expect sim after
    // a bare --sim start with --direct to make the change visible.
    const auto sim = MachineChoice::kVirtualPc, host = MachineChoice::kHostPc;
    // The two options treat a following dash differently. --com1 needs a value and takes the next
    // argument even if it is "-odd-name", while the value of --sim is optional, so a following
    // option is left alone. After "--" everything is positional: in {"f", "--", "--direct"} the
    // machine stays sim and "--direct" becomes the second word. A lone "-" is a word too.
    const LineCase cases[] = {
        {{"s", "--direct"}, host, "", "", P{"s"}, false},
        {{"s", "--help"}, sim, "", "", P{"s"}, true},
        {{"s", "t.ini", "--sim", "busy.profile"}, sim, "busy.profile", "", P{"s", "t.ini"}, false},
        {{"--sim", "busy.profile", "f"}, sim, "busy.profile", "", P{"f"}, false},
        {{"--sim=a.profile", "f"}, sim, "a.profile", "", P{"f"}, false},
        // A bare --sim before another option, or last, is the built-in machine.
        {{"--direct", "--sim", "--com1", "/dev/ttyUSB0"}, sim, "", "/dev/ttyUSB0", P{}, false},
        {{"--direct", "f", "--sim"}, sim, "", "", P{"f"}, false},
        {{"f", "--com1", "-odd-name"}, sim, "", "-odd-name", P{"f"}, false},
        {{"f", "--", "--direct"}, sim, "", "", P{"f", "--direct"}, false},
        {{"--", "--odd.ini"}, sim, "", "", P{"--odd.ini"}, false},
        {{"-"}, sim, "", "", P{"-"}, false},
    };
    for (const LineCase& c : cases) {
        const CommandLine line = parse(c.args);
        // Names the row in a failure message, as all rows share the same checks.
        const std::string where = ::testing::PrintToString(c.args);
        EXPECT_TRUE(line.error.empty()) << where << ": " << line.error;
        EXPECT_EQ(line.machine, c.machine) << where;
        EXPECT_EQ(line.simProfile, c.profile) << where;
        EXPECT_EQ(line.com1Device, c.com1) << where;
        EXPECT_EQ(line.positional, c.positional) << where;
        EXPECT_EQ(line.help, c.help) << where;
    }
}

TEST(CommandLineTest, WrongLinesNameTheArgument) {
    struct Bad {
        std::vector<const char*> args;
        // A part of the message that must appear, quotes included.
        const char* named;
    };
    // Two positional words are the limit, and "--" neither counts as one nor lifts the limit.
    const Bad cases[] = {
        {{"s", "a.ini", "third"}, "'third'"},
        {{"s", "a.ini", "--", "third"}, "'third'"},
        {{"f", "--com1"}, "'--com1' requires an argument"},
        {{"--com2"}, "'--com2' requires an argument"},
        {{"--help=yes"}, "'--help' doesn't allow an argument"},
        {{"f", "--frobnicate"}, "'--frobnicate'"},
    };
    for (const Bad& c : cases) {
        const CommandLine line = parse(c.args);
        EXPECT_NE(line.error.find(c.named), std::string::npos)
            << ::testing::PrintToString(c.args) << ": " << line.error;
    }
}

TEST(CommandLineTest, HelpNamesEveryOptionAndTheErrorHintPointsToIt) {
    const std::string help = usageText();
    for (const char* option :
         {"--sim", "--direct", "--com1", "--com2", "-h, --help", "-V, --version", "Exit status"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(tryHelpText(), "Try 'morv --help' for more information.\n");
    EXPECT_STREQ(kVersionText, "morv 3.1");
}

struct ChoiceCase {
    std::vector<std::string> args;
    // The expected ports; rows without a preset expect the two values passed in.
    uint16_t base, control;
    const char* commandFile;
};

TEST(StartupChoiceTest, PresetsAndCommandFile) {
    const uint16_t recordBase = 0x8C00, recordControl = 0x9002;
    // Only a single letter p, f or s, in either case, is a preset, so "pp" and "x" fall back to
    // the record's ports. The second word is the command file whatever the first was: {"x",
    // "tests.ini"} gives tests.ini, but a lone "tests.ini" is a first word and leaves default.ini.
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
        // An empty list has no element 0 to name the row by.
        const std::string where = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(choice.basePort, c.base) << where;
        EXPECT_EQ(choice.controlPort, c.control) << where;
        EXPECT_EQ(choice.commandFile, c.commandFile) << where;
    }
}

TEST(StartupChoiceTest, LongCommandFilePathIsKeptWhole) {
    // 5 + 300 + 4 = 309 characters, more than a 256-byte path buffer could hold.
    const std::string path = "/tmp/" + std::string(300, 'a') + ".ini";
    EXPECT_EQ(startupChoice({"s", path}, 0x170, 0x376).commandFile, path);
}

}  // namespace
