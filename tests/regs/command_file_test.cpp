// The command file's line format, the reader's rules and the rewrite that keeps the user's text.
#include "regs/command_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// In the written line the data word comes first and registers 0 to 6 follow, so the 1 at index 1
// is the third number, and A0h and ECh are the two short ones at the end.
SavedCommandValues identify() {
    SavedCommandValues v;
    v.description = "Identify";
    v.registers = {0, 1, 0, 0, 0, 0xA0, 0xEC};
    return v;
}

// The pointers lead into `image.entries`, so the image must outlive the list and its entries must
// not be added to or removed meanwhile.
std::vector<const CommandFileEntry*> pointers(const CommandFileImage& image) {
    std::vector<const CommandFileEntry*> out;
    for (const CommandFileEntry& e : image.entries) out.push_back(&e);
    return out;
}

// Reads and renders without any edit in between; a result equal to the input shows that nothing of
// the user's text was lost or reformatted.
std::string rewrite(const std::string& bytes) {
    const CommandFileImage image = parseCommandFile(bytes);
    return renderCommandFile(pointers(image), image.tail);
}

TEST(CommandLine, IdentifyIsWrittenInTheFixedFormatAndReadBack) {
    EXPECT_EQ(formatCommandLine(identify()), "Identify= 0000 0000 0001 0000 0000 0000 a0 ec\r\n");
    SavedCommandValues back;
    ASSERT_TRUE(parseCommandLine("Identify= 0000 0000 0001 0000 0000 0000 a0 ec", back));
    EXPECT_EQ(back.description, "Identify");
    EXPECT_EQ(back.data, 0);
    EXPECT_EQ(back.registers, identify().registers);
}

TEST(CommandLine, DeviceHeadAndCommandAreWrittenAsBytes) {
    SavedCommandValues v = identify();
    v.registers[5] = 0x12E0;  // a narrow field keeps the high byte it had
    v.registers[6] = 0xFF25;
    v.data = 0xBEEF;
    v.registers[0] = 0x1234;
    // The last two registers print only their low byte, 12E0h as "e0" and FF25h as "25"; the data
    // word and the first five registers keep four digits.
    EXPECT_EQ(formatCommandLine(v), "Identify= beef 1234 0001 0000 0000 0000 e0 25\r\n");
}

// One piece of text and what the reader must make of it. When `isCommand` is false the fields
// after it are not compared; an empty `registers` initializer expects seven zeros.
struct ReaderCase {
    const char* name;
    const char* piece;
    bool isCommand;
    const char* description;
    uint16_t data;
    std::array<uint16_t, 7> registers;
};

class CommandLineReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(CommandLineReader, FollowsTheScanRules) {
    const ReaderCase& c = GetParam();
    SavedCommandValues v;
    v.data = 0x5555;  // must be overwritten, never left over
    ASSERT_EQ(parseCommandLine(c.piece, v), c.isCommand);
    // After a refusal the test asks nothing about what the reader left in `v`.
    if (!c.isCommand) return;
    EXPECT_EQ(v.description, c.description);
    EXPECT_EQ(v.data, c.data);
    EXPECT_EQ(v.registers, c.registers);
}

// These strings have static lifetime because the cases keep only their c_str() pointers. In `at50`
// the "=" follows 50 characters and the line is a command; in `at51` it follows 51 and the line is
// refused, so a description has at most 50 characters.
const std::string k50(50, 'd');
const std::string at50 = k50 + "= 0001 0002 0003 0004 0005 0006 e0 ec";
const std::string at51 = k50 + "d= 0001 0002 0003 0004 0005 0006 e0 ec";

// A number that cannot be read stops the scan, and everything from there on is zero: in "Broken=
// zz 0001" the 0001 is never reached. The width case runs 1234 into data, 5 into register 0,
// 123456 cut to 3456h into register 1, then 1, 2, 3, "ab" and "c"; "def" is left over. The lambda
// turns `name` into the test's suffix, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineReader,
    ::testing::Values(
        // The description is cut at its first "=" and what follows is read as numbers: "b" is a
        // hex digit, then "=" stops the scan.
        ReaderCase{"DescriptionWithEquals",
                   "a=b= 0000 0000 0001 0000 0000 0000 a0 ec",
                   true,
                   "a",
                   0xB,
                   {}},
        ReaderCase{
            "EqualsAtColumn51", at50.c_str(), true, k50.c_str(), 1, {2, 3, 4, 5, 6, 0xE0, 0xEC}},
        ReaderCase{"EqualsBeyondColumn51", at51.c_str(), false, "", 0, {}},
        ReaderCase{"Comment", "; saved by hand", false, "", 0, {}},
        ReaderCase{"SectionHeader", "[commands]", false, "", 0, {}},
        ReaderCase{"UnreadableNumbersAreZero", "Broken= zz 0001", true, "Broken", 0, {}},
        ReaderCase{"MissingTailIsZero", "Short= 1 2 3", true, "Short", 1, {2, 3, 0, 0, 0, 0, 0}},
        ReaderCase{"NothingAfterEquals", "Empty=", true, "Empty", 0, {}},
        // "%4x" takes four digits, the fifth starts the features; "%x" keeps 16 bits; "%2x" two.
        ReaderCase{"WidthsCapTheDigits",
                   "W= 12345 123456 1 2 3 abc def",
                   true,
                   "W",
                   0x1234,
                   {0x5, 0x3456, 1, 2, 3, 0xAB, 0xC}},
        ReaderCase{"UpperCaseAndTabs",
                   "U=\tFFFF\tA0A0 1 2 3 4 E0 EC",
                   true,
                   "U",
                   0xFFFF,
                   {0xA0A0, 1, 2, 3, 4, 0xE0, 0xEC}},
        ReaderCase{
            "EmptyDescription", "= 0 0 0 0 0 0 a0 ec", true, "", 0, {0, 0, 0, 0, 0, 0xA0, 0xEC}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandFile, UnterminatedLastLineIsRead) {
    // The second command lacks its line end, and its last field must still be read in full.
    const CommandFileImage image = parseCommandFile("A= 0 0 1 0 0 0 a0 ec\r\nB= 0 0 1 0 0 0 b0 ec");
    ASSERT_EQ(image.entries.size(), 2u);
    EXPECT_EQ(image.entries[1].values.description, "B");
    EXPECT_EQ(image.entries[1].values.registers[5], 0xB0);
}

TEST(CommandFile, CommentsAreKeptBeforeTheCommandThatFollowsThem) {
    const CommandFileImage image =
        parseCommandFile("[main]\r\n; identify\r\nId= 0 0 1 0 0 0 a0 ec\r\n; end\r\n");
    ASSERT_EQ(image.entries.size(), 1u);
    // Both the section header and the comment belong to the entry after them, one element per line
    // with its line end; text after the last command has no such entry and goes to `tail`.
    ASSERT_EQ(image.entries[0].textBefore.size(), 2u);
    EXPECT_EQ(image.entries[0].textBefore[1].bytes, "; identify\r\n");
    ASSERT_EQ(image.tail.size(), 1u);
    EXPECT_EQ(image.tail[0].bytes, "; end\r\n");
}

TEST(CommandFile, LongLineIsReadInPiecesEachALine) {
    // 157 characters fill the first piece; the rest of the physical line is a piece of its own
    // and holds a command.
    const std::string file = std::string(157, '-') + "X= 0 0 1 0 0 0 a0 ec\r\n";
    const CommandFileImage image = parseCommandFile(file);
    ASSERT_EQ(image.entries.size(), 1u);
    EXPECT_EQ(image.entries[0].values.description, "X");
    // The first piece has no line end of its own, and the rewrite must not put one there, or the
    // single physical line would become two.
    EXPECT_EQ(rewrite(file), file);
}

TEST(CommandFile, RewriteIsByteIdentical) {
    std::string own;
    SavedCommandValues v = identify();
    own += formatCommandLine(v);
    v.description = "Read 48";
    v.registers = {0, 0x0001, 0x0000, 0x0000, 0x0000, 0xE0, 0x24};
    own += formatCommandLine(v);
    // The second text mixes bare LF with CRLF, short number lists and trailing words. It survives
    // only if entries that were read are written from their original bytes: formatted anew, "A= 1
    // 2 3" would become "A= 0001 0002 0003 0000 0000 0000 00 00".
    for (const std::string& file :
         {own, std::string("; mine\nA= 1 2 3\n\n[x]\r\nB= 0 0 1 0 0 0 a0 ec trailing words\r\n"),
          std::string("A= 0 0 1 0 0 0 a0 ec\r\nno line end"), std::string("")}) {
        EXPECT_EQ(rewrite(file), file);
    }
}

TEST(CommandFile, DeletingKeepsTheTextAroundIt) {
    CommandFileImage image =
        parseCommandFile("; a\r\nA= 0 0 1 0 0 0 a0 ec\r\n; b\r\nB= 0 0 1 0 0 0 a0 ec\r\n");
    // What the collection does on delete: the text before B moves to the entry after it (here
    // there is none, so to the tail).
    for (CommandFileText& t : image.entries[1].textBefore) image.tail.insert(image.tail.begin(), t);
    // Deleting means leaving the entry out of the pointer list. B's own line disappears, while ";
    // b" is still written because it was moved to the tail first.
    EXPECT_EQ(renderCommandFile({&image.entries[0]}, image.tail),
              "; a\r\nA= 0 0 1 0 0 0 a0 ec\r\n; b\r\n");
}

TEST(CommandFile, NewCommandAfterAnUnterminatedLastLineStartsALineOfItsOwn) {
    const CommandFileImage image = parseCommandFile("A= 0 0 1 0 0 0 a0 ec");
    const CommandFileEntry added = newCommandEntry(identify());
    // The old line only gains the missing CRLF and keeps its short numbers; the new entry has no
    // original text and appears in the fixed format.
    EXPECT_EQ(renderCommandFile({&image.entries[0], &added}, image.tail),
              "A= 0 0 1 0 0 0 a0 ec\r\nIdentify= 0000 0000 0001 0000 0000 0000 a0 ec\r\n");
    // An unterminated comment as the last line, then a new command.
    const CommandFileImage comment = parseCommandFile("; only a note");
    // The former tail becomes the text before the new entry, and an empty tail is passed below, so
    // the note is written once and ahead of the command.
    std::vector<CommandFileText> before = comment.tail;
    CommandFileEntry after = newCommandEntry(identify());
    after.textBefore = before;
    EXPECT_EQ(renderCommandFile({&after}, {}),
              "; only a note\r\nIdentify= 0000 0000 0001 0000 0000 0000 a0 ec\r\n");
}

}  // namespace
