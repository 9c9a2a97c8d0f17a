// The saved-command collection: file order, new commands at the end, and the user's own text
// kept in its place through deletes and appends.
#include "regs/saved_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_folder.h"

namespace {

// Fills the seven registers, the command code last. The data word is not set here; it shows up as
// the first 0000 of the lines expected below.
SavedCommandValues command(const char* description, uint8_t code) {
    SavedCommandValues v;
    v.description = description;
    v.registers = {0, 1, 0, 0, 0, 0xA0, code};
    return v;
}

struct Collection : ::testing::Test {
    TSavedCommandCollection commands;
    // Goes through the file parser and appends to what is already held, so a second call would add
    // to the first.
    void load(const std::string& file) { commands.appendImage(parseCommandFile(file)); }
};

TEST_F(Collection, KeepsFileOrderAndRewritesUnchanged) {
    // Holds a section header, single-digit numbers and a last line without a line end. A rewrite
    // from the parsed values would give four-digit numbers, so the comparison below shows that the
    // original text is kept.
    const std::string file =
        "; top\r\nA= 0 0 1 0 0 0 a0 ec\r\n[s]\r\nB= 0 0 1 0 0 0 a0 20\r\n; end";
    load(file);
    ASSERT_EQ(commands.getCount(), 2);
    EXPECT_EQ(commands.command(0)->values().description, "A");
    EXPECT_EQ(commands.command(1)->values().registers[6], 0x20);
    EXPECT_EQ(commands.fileContent(), file);
}

TEST_F(Collection, DeleteLeavesTheTextAroundItInPlace) {
    load(
        "; a\r\nA= 0 0 1 0 0 0 a0 ec\r\n; b\r\nB= 0 0 1 0 0 0 a0 ec\r\n; c\r\nC= 0 0 0 0 0 0 a0 "
        "e0\r\n");
    commands.removeCommand(1);
    EXPECT_EQ(commands.fileContent(),
              "; a\r\nA= 0 0 1 0 0 0 a0 ec\r\n; b\r\n; c\r\nC= 0 0 0 0 0 0 a0 e0\r\n");
    // Index 1 now means C, which moved up when B was removed.
    commands.removeCommand(1);
    EXPECT_EQ(commands.fileContent(), "; a\r\nA= 0 0 1 0 0 0 a0 ec\r\n; b\r\n; c\r\n");
    commands.removeCommand(5);  // no such entry: nothing happens
    EXPECT_EQ(commands.getCount(), 1);
}

// A line longer than a piece (157 characters) is read in pieces; deleting its command removes
// the whole physical line. A piece that is a command of its own stays, on a line of its own.
TEST(CollectionLongLines, DeleteRemovesTheWholeLine) {
    const std::string before = "; before\r\n", after = "; after\r\n";
    // 24 characters and 200 fillers make 224, so the line is read as pieces of 157 and 67 and the
    // command is in the first.
    const std::string longCommand = "Long= 0 0 1 0 0 0 a0 ec " + std::string(200, '#') + "\r\n";
    // The third piece starts at character 314. The 327 dashes fill the first two pieces and 13
    // characters of the third, so the whole of "Late= ..." falls into the third.
    const std::string commandLate = std::string(157, '-') + std::string(170, '-') +
                                    "Late= 0 0 1 0 0 0 a0 ec" + std::string(30, '+') + "\r\n";
    const std::string second = "Second= 0 0 1 0 0 0 a0 20\r\n";
    // Two commands in one physical line: the second starts the second piece.
    const std::string pair = "First= 0 0 1 0 0 0 a0 ec" + std::string(157 - 24, ' ') + second;
    // "First= ... ec" is 24 characters long; 133 spaces pad it to exactly 157, so the second
    // command begins at the piece boundary.
    struct Case {
        const char* what;
        std::string file;
        int count;
        int deleted;
        std::string left;
    };
    // In the last case the shared line end goes with the second command, so the first piece, 157
    // characters with its padding, must get a CR LF of its own. In the case before it, the second
    // command keeps the line end it already has.
    const Case cases[] = {
        {"command at the start of a long line", before + longCommand + after, 1, 0, before + after},
        {"command in the third piece of a long line", before + commandLate + after, 1, 0,
         before + after},
        {"the long line is the last one, without a line end",
         before + longCommand.substr(0, longCommand.size() - 2), 1, 0, before},
        {"first of two commands in one line", before + pair + after, 2, 0, before + second + after},
        {"second of two commands in one line", before + pair + after, 2, 1,
         before + pair.substr(0, 157) + "\r\n" + after},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSavedCommandCollection commands;
        commands.appendImage(parseCommandFile(c.file));
        // Stops here on a wrong count, since the index to delete is only meaningful for the
        // expected split.
        ASSERT_EQ(commands.getCount(), c.count);
        EXPECT_EQ(commands.fileContent(), c.file);  // unchanged until something is deleted
        commands.removeCommand(c.deleted);
        EXPECT_EQ(commands.fileContent(), c.left);
    }
}

// The line end must go together with the command; a leftover CR LF would make the content differ
// from an empty string.
TEST_F(Collection, DeletingTheOnlyEntryOfAFileOfOwnLinesLeavesItEmpty) {
    load(formatCommandLine(command("Identify", 0xEC)));
    commands.removeCommand(0);
    EXPECT_EQ(commands.getCount(), 0);
    EXPECT_EQ(commands.fileContent(), "");
}

TEST_F(Collection, NewCommandGoesToTheEndOfTheFile) {
    // The last line has no line end, so the append has to add one first; otherwise the new command
    // would become part of the comment. The new line uses four hex digits for the first six
    // numbers and two for the last two.
    load("A= 0 0 1 0 0 0 a0 ec\r\n; trailing note");
    commands.appendNew(command("Identify", 0xEC));
    EXPECT_EQ(commands.fileContent(),
              "A= 0 0 1 0 0 0 a0 ec\r\n; trailing note\r\n"
              "Identify= 0000 0000 0001 0000 0000 0000 a0 ec\r\n");
    commands.appendNew(command("Standby", 0xE0));
    EXPECT_EQ(commands.getCount(), 3);
    EXPECT_EQ(commands.command(2)->values().description, "Standby");
}

TEST_F(Collection, ClearForgetsCommandsAndText) {
    load("; x\r\nA= 0 0 1 0 0 0 a0 ec\r\n; y\r\n");
    // Unlike removeCommand(), which leaves the surrounding text, this drops the comments as well.
    commands.clear();
    EXPECT_EQ(commands.getCount(), 0);
    EXPECT_EQ(commands.fileContent(), "");
}

std::string contentOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SavedCommandFile, SaveAppendsToWhatWasReadAndAFailedWriteKeepsTheFile) {
    TempFolder dir;
    const auto path = dir.path() / "default.ini";
    const std::string original = "; bench drive\r\nA= 0 0 1 0 0 0 a0 ec\r\nB= 0 0 1 0 0 0 b0 ec";
    // Written without a final line end, so both the load and the later append meet an unterminated
    // command line.
    std::ofstream(path, std::ios::binary) << original;

    TSavedCommandCollection commands;
    ASSERT_EQ(loadSavedCommands(commands, path.c_str()), CommandFileLoad::kLoaded);
    ASSERT_EQ(commands.getCount(), 2);  // the unterminated last line is a command too
    commands.appendNew(command("Identify", 0xEC));
    ASSERT_TRUE(storeSavedCommands(commands, path.c_str()));
    // The original bytes come back untouched, followed by the CR LF that B lacked and then the new
    // line.
    EXPECT_EQ(contentOf(path), original + "\r\nIdentify= 0000 0000 0001 0000 0000 0000 a0 ec\r\n");

    TSavedCommandCollection missing;
    EXPECT_EQ(loadSavedCommands(missing, (dir.path() / "none.ini").c_str()),
              CommandFileLoad::kCannotOpen);
    EXPECT_EQ(missing.getCount(), 0);

    // A directory at the target path makes the write fail whatever rights the test runs with,
    // which a read-only file would not do for root.
    const auto blocked = dir.path() / "blocked.ini";
    std::filesystem::create_directory(blocked);
    EXPECT_FALSE(storeSavedCommands(commands, blocked.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

}  // namespace
