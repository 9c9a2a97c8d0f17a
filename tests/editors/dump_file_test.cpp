/*
 * Checks what the dump functions write: formatted text, raw bytes in whole words, and files on
 * disk. The fixture holds a small buffer; useCounting fills it so that a byte's value is the low
 * byte of its offset, and the reader hands those bytes to the function under test. Expected output
 * is built from hexRun and bytesRun, so a failed comparison points to a wrong offset. The buffer
 * has to be filled before a dump is made, because its size is also passed on as the buffer length.
 */
#include "editors/dump_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "text/cp866.h"

namespace {

// Values must stay below 100h: a larger one would print three digits and no longer match a dump
// cell.
std::string hexRun(int from, int to) {  // "%02x " of every value in [from, to)
    std::string text;
    char cell[8];
    for (int v = from; v < to; ++v) {
        std::snprintf(cell, sizeof cell, "%02x ", v);
        text += cell;
    }
    return text;
}

// The cast keeps the low byte, so bytesRun(0x100, 0x200) yields 00..FF, just what a counting
// buffer holds at those offsets.
std::string bytesRun(int from, int to) {
    std::string text;
    for (int v = from; v < to; ++v) text += static_cast<char>(v);
    return text;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class DumpFileTest : public ::testing::Test {
  protected:
    void useCounting(uint32_t length) {
        bytes_.resize(length);
        for (uint32_t i = 0; i < length; ++i) bytes_[i] = static_cast<uint8_t>(i);
    }
    // The lambda refers to the fixture and not to a copy of the bytes, so it sees later refills.
    // Offsets past the end read as 0 instead of failing.
    ByteReader reader() {
        return [this](uint32_t offset) { return offset < bytes_.size() ? bytes_[offset] : 0; };
    }
    std::string formatted(uint32_t start, uint32_t size, int width, uint16_t options) {
        return formattedDump(reader(), {start, size}, width, options,
                             static_cast<uint32_t>(bytes_.size()));
    }

    std::vector<uint8_t> bytes_;
};

TEST_F(DumpFileTest, FormattedCases) {
    using namespace dump_option;
    // The header brings a break on both sides, and the dump starts each line with its own, so an
    // empty line stands above a header.
    const std::string header0 = "\r\n" + toCp866("* Блок 0000") + "\r\n";
    const std::string header1 = "\r\n" + toCp866("* Блок 0001") + "\r\n";
    // The bytes 00..1F of the first two lines are all unprintable, hence 16 dots.
    const std::string dots = "*" + std::string(16, '.') + "* ";
    struct Case {
        const char* what;
        // Size counts bytes, and only whole lines are written: 25h bytes at width 16 give two
        // lines and drop the last five. With block numbers a start of 205h becomes 200h, while the
        // size still gives two lines.
        uint32_t length, start, size;
        int width;
        uint16_t options;
        std::string expected;
    } cases[] = {
        {"all three options", 0x40, 0, 0x20, 16, kBlockNumbers | kAddresses | kCharacters,
         "\r\n" + header0 + "00000: " + hexRun(0, 16) + dots + "\r\n00010: " + hexRun(16, 32) +
             dots},
        {"no options", 0x40, 0, 0x20, 16, 0, "\r\n" + hexRun(0, 16) + "\r\n" + hexRun(16, 32)},
        {"partial last line is dropped", 0x40, 0, 0x25, 16, 0,
         "\r\n" + hexRun(0, 16) + "\r\n" + hexRun(16, 32)},
        {"a region shorter than a line writes nothing", 0x40, 0, 15, 16, kAddresses, ""},
        {"printable characters", 0x80, 0x40, 0x10, 16, kCharacters,
         "\r\n" + hexRun(0x40, 0x50) + "*" + bytesRun(0x40, 0x50) + "* "},
        {"block numbers round the start down to 16", 0x400, 0x205, 0x20, 16,
         kBlockNumbers | kAddresses,
         "\r\n" + header1 + "00200: " + hexRun(0, 16) + "\r\n00210: " + hexRun(16, 32)},
        {"without block numbers the start stays", 0x400, 0x205, 0x10, 16, kAddresses,
         "\r\n00205: " + hexRun(5, 21)},
        {"wide lines", 0x40, 0, 0x30, 24, kAddresses,
         "\r\n00000: " + hexRun(0, 24) + "\r\n00018: " + hexRun(24, 48)},
        {"headers only at block starts", 0x400, 0x1F0, 0x20, 16, kBlockNumbers,
         "\r\n" + hexRun(0xF0, 0x100) + "\r\n" + header1 + hexRun(0, 16)},
    };
    for (const Case& c : cases) {
        useCounting(c.length);
        EXPECT_EQ(formatted(c.start, c.size, c.width, c.options), c.expected) << c.what;
    }
}

TEST_F(DumpFileTest, CharacterColumnShowsOnlyPrintableAscii) {
    // 1F and 7F lie just outside the printable range 20..7E. Width 6 makes the six bytes one whole
    // line; at 16 nothing would be written.
    bytes_ = {0x1F, 0x20, 0x7E, 0x7F, 0xE0, 'z'};
    EXPECT_EQ(formatted(0, 6, 6, dump_option::kCharacters), "\r\n1f 20 7e 7f e0 7a *. ~..z* ");
}

TEST_F(DumpFileTest, BinaryRegionsInWholeWords) {
    useCounting(0x200);
    // Three bytes are rounded up to two words, so offsets 1 to 4 are written.
    EXPECT_EQ(binaryDump(reader(), {1, 3}, 0x80000), bytesRun(1, 5));
    EXPECT_EQ(binaryDump(reader(), {0x100, 0x100}, 0x80000), bytesRun(0x100, 0x200));
    // The last word of the block is never read past the block's end.
    EXPECT_EQ(binaryDump(reader(), {0x1FF, 1}, 0x200).size(), 1u);
}

TEST_F(DumpFileTest, WritesTheFileOnlyForRegionsInsideTheBuffer) {
    TempFolder folder(TempFolder::kCurrent);
    useCounting(0x200);
    DumpRequest request;
    request.formatted = false;
    request.bufferLength = 0x200;
    request.blockSize = 0x80000;

    // This region ends at 200h, exactly the buffer length, and is still accepted.
    request.region = {0x100, 0x100};
    ASSERT_EQ(writeDumpFile("whole", reader(), request), DumpFileResult::kWritten);
    EXPECT_EQ(fileText("whole"), bytesRun(0x100, 0x200));

    // 101h + 100h = 201h, one byte too far, though well inside the block size. No file may be left
    // behind by the refusal.
    request.region = {0x101, 0x100};
    EXPECT_EQ(writeDumpFile("beyond", reader(), request), DumpFileResult::kOutOfRange);
    EXPECT_FALSE(std::filesystem::exists("beyond"));

    // The wrapped sum would be 10h, which looks as if it were inside the buffer.
    request.region = {0xFFFFFFF0u, 0x20};  // start + size wraps in 32 bits
    EXPECT_EQ(writeDumpFile("wrap", reader(), request), DumpFileResult::kOutOfRange);
    EXPECT_FALSE(std::filesystem::exists("wrap"));
}

TEST_F(DumpFileTest, ReplacesAnOldDumpWholeAndReportsWhatCannotBeWritten) {
    TempFolder folder(TempFolder::kCurrent);
    useCounting(0x40);
    { std::ofstream("dump") << std::string(1000, 'x'); }
    DumpRequest request;
    request.region = {0, 0x10};
    request.options = dump_option::kAddresses;
    request.bufferLength = 0x40;
    request.blockSize = 0x80000;
    ASSERT_EQ(writeDumpFile("dump", reader(), request), DumpFileResult::kWritten);
    EXPECT_EQ(fileText("dump"), "\r\n00000: " + hexRun(0, 16));
    // A single entry means that no helper file stays beside the dump.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);

    EXPECT_EQ(writeDumpFile("no/such/folder/dump", reader(), request),
              DumpFileResult::kCannotWrite);
}

}  // namespace
