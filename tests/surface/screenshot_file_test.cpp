// The screenshot files: the BMP's fixed header and its pixel order from a known picture, the PNG
// beside it, and the file name made from a drive's serial number.
#include "surface/screenshot_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_folder.h"

namespace {

uint32_t be32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
           static_cast<uint8_t>(b[at + 1]) << 16 | static_cast<uint8_t>(b[at + 2]) << 8 |
           static_cast<uint8_t>(b[at + 3]);
}

// Every pixel a different mix of its coordinates, so that a swapped nibble, a row taken from
// the top or an off-by-one shows.
ScreenPixels knownPicture() {
    ScreenPixels p(static_cast<size_t>(kScreenshotWidth) * kScreenshotHeight);
    for (int y = 0; y < kScreenshotHeight; ++y)
        for (int x = 0; x < kScreenshotWidth; ++x)
            p[static_cast<size_t>(y) * kScreenshotWidth + x] =
                static_cast<uint8_t>((x * 3 + y * 7) % 16);
    return p;
}

TEST(ScreenshotBmp, HeaderIsTheFixed118BytesWithTheSixteenColourTable) {
    const std::string bmp = encodeScreenBmp(knownPicture());
    ASSERT_EQ(bmp.size(), kBmpFileBytes);
    const unsigned char header[54] = {
        'B',  'M',  0x76, 0x58, 0x02, 0x00,        // 153718
        0,    0,    0,    0,    118,  0,    0, 0,  // reserved, pixel data at 118
        40,   0,    0,    0,                       // info header
        0x80, 0x02, 0,    0,    0xE0, 0x01, 0, 0,  // 640 x 480, bottom-up
        1,    0,    4,    0,                       // one plane, 4 bits
        0,    0,    0,    0,    0,    0,    0, 0,  // no compression, image size 0
        0,    0,    0,    0,    0,    0,    0, 0,  // pixels per metre
        0,    0,    0,    0,    0,    0,    0, 0,  // colours used, important
    };
    EXPECT_EQ(bmp.substr(0, 54), std::string(reinterpret_cast<const char*>(header), 54));
    const unsigned char table[64] = {
        0,   0,   0,   0, 128, 0, 0,   0, 0, 128, 0,   0, 128, 128, 0,   0,
        0,   0,   128, 0, 128, 0, 128, 0, 0, 128, 128, 0, 192, 192, 192, 0,
        128, 128, 128, 0, 255, 0, 0,   0, 0, 255, 0,   0, 255, 255, 0,   0,
        0,   0,   255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 255, 255, 255, 0,
    };
    EXPECT_EQ(bmp.substr(54, 64), std::string(reinterpret_cast<const char*>(table), 64));
}

TEST(ScreenshotBmp, RowsGoBottomUpTwoPixelsAByteLeftOneHigh) {
    const ScreenPixels picture = knownPicture();
    const std::string bmp = encodeScreenBmp(picture);
    ASSERT_EQ(bmp.size(), kBmpFileBytes);
    auto pixel = [&](int x, int y) {
        return picture[static_cast<size_t>(y) * kScreenshotWidth + x];
    };
    for (int y = 0; y < kScreenshotHeight; ++y) {
        for (int x = 0; x < kScreenshotWidth; x += 2) {
            const size_t at = kBmpHeaderBytes + static_cast<size_t>(479 - y) * 320 + x / 2;
            ASSERT_EQ(static_cast<uint8_t>(bmp[at]), pixel(x, y) * 16 + pixel(x + 1, y))
                << x << "," << y;
        }
    }
    // The first byte is the bottom row's first two pixels, the last the top row's last two.
    EXPECT_EQ(static_cast<uint8_t>(bmp[118]), pixel(0, 479) * 16 + pixel(1, 479));
    EXPECT_EQ(static_cast<uint8_t>(bmp.back()), pixel(638, 0) * 16 + pixel(639, 0));
}

TEST(ScreenshotPng, PaletteImageOfTheSameSizeAndColours) {
    const std::string png = encodeScreenPng(knownPicture());
    if (!pngScreenshotsBuilt()) {
        EXPECT_TRUE(png.empty());
        GTEST_SKIP() << "built without libpng";
    }
    ASSERT_GT(png.size(), 8u + 25u + 12u + 48u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(be32(png, 16), 640u);
    EXPECT_EQ(be32(png, 20), 480u);
    EXPECT_EQ(png[24], 4);  // bits per pixel
    EXPECT_EQ(png[25], 3);  // palette
    // The palette follows: the BMP's colours as red, green, blue.
    const size_t plte = 8 + 25;
    EXPECT_EQ(png.substr(plte + 4, 4), "PLTE");
    ASSERT_EQ(be32(png, plte), 48u);
    const std::string bmp = encodeScreenBmp(knownPicture());
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(png[plte + 8 + i * 3 + c], bmp[54 + i * 4 + (2 - c)]) << i;
        }
    }
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

TEST(ScreenshotName, SerialNumberGivesItsLastEightCharactersSafely) {
    struct Case {
        const char* serial;  // the 20 characters of words 10-19 in reading order
        const char* name;
    } cases[] = {
        {"     ABCDEFGHIJKLMNO", "HIJKLMNO"},  // five blanks, fifteen characters: the last
                                               // eight
        {"ABCDEFGH            ", "ABCDEFGH"},  // eight and blanks
        {"ABCDEF              ", "ABCDEF"},
        {"                ABCD", "ABCD"},  // right-aligned and short: no leading blanks
        {"  VPC0A040000123    ", "40000123"},
        {"AB CDEFGHIJ         ", "AB"},        // the first word only
        {"../../etc/passwd    ", "tcpasswd"},  // no path: separators go, then the last eight
        {"..\\..\\WINDOWS\\x    ", "WINDOWSx"},
        {"C:\\SN\x1b[2J\x07 12  ", "CSN2J"},  // no drive letter, no escape or bell
        {".hidden1            ", "hidden1"},  // no hidden file
        {"..                  ", "graph"},    // nothing but a folder's name: the fixed name
        {"                    ", "graph"},
        {"\x01\x02\x7f         ", "graph"},
        {"", "graph"},
        {"SN-12_3.45          ", "-12_3.45"},
    };
    for (const Case& c : cases) {
        const std::string name = screenshotBaseName(c.serial);
        EXPECT_EQ(name, c.name) << "serial \"" << c.serial << "\"";
        EXPECT_LE(name.size(), 8u) << c.serial;
        EXPECT_EQ(name.find_first_of("/\\: "), std::string::npos) << c.serial;
    }
    // A NUL ends the field.
    EXPECT_EQ(screenshotBaseName(std::string_view("AB\0CD", 5)), "AB");
}

TEST(ScreenshotName, FileIsWrittenWhole) {
    TempFolder folder(TempFolder::kCurrent);
    const std::string bmp = encodeScreenBmp(knownPicture());
    ASSERT_TRUE(writeScreenshotFile("ABCDEFGH.bmp", bmp));
    std::ifstream in("ABCDEFGH.bmp", std::ios::binary);
    const std::string back{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(back, bmp);
    // A folder in the way: the write fails and says so.
    std::filesystem::create_directory("IN_WAY.bmp");
    EXPECT_FALSE(writeScreenshotFile("IN_WAY.bmp", bmp));
    EXPECT_TRUE(std::filesystem::is_directory("IN_WAY.bmp"));
}

}  // namespace
