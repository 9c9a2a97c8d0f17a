// The graph's screenshot as files: the 640x480 16-colour screen as a Windows BMP (4 bits per
// pixel, rows bottom-up, the 118 header bytes fixed, 153718 bytes in all) and, where the program
// was built with libpng, the same picture as a PNG beside it; and the file name, made from the
// drive's serial number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kScreenshotWidth = 640;
constexpr int kScreenshotHeight = 480;
constexpr size_t kBmpHeaderBytes = 118;
constexpr size_t kBmpFileBytes = 153718;

// Red, green, blue of BGI colours 0..15: the colour table of both files (the BMP stores each
// entry blue first).
inline constexpr uint8_t kScreenshotColours[16][3] = {
    {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0}, {128, 0, 128},
    {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
};

// Pixel values 0..15, row by row from the top, kScreenshotWidth × kScreenshotHeight of them.
using ScreenPixels = std::vector<uint8_t>;

// The BMP file's bytes: the header with its colour table (BGI colour i is entry i), then the
// rows from y = 479 up, two pixels a byte, the left one in the high nibble.
std::string encodeScreenBmp(const ScreenPixels& pixels);
// The same picture as a PNG (4-bit palette, the BMP's colours); empty when the program was built
// without libpng.
std::string encodeScreenPng(const ScreenPixels& pixels);
bool pngScreenshotsBuilt();

// The name (without extension) from the serial-number field (IDENTIFY words 10-19 in reading
// order): its first word, blanks before it skipped, of which the last 8 characters. Only
// letters, digits, '-', '_' and '.' are kept, so that a drive cannot name a path, a device or a
// hidden file, or put control characters into a name; nothing left gives "graph".
std::string screenshotBaseName(std::string_view serialField);

// Writes `bytes` as the file `name` (replacing one there before); false when it could not.
bool writeScreenshotFile(const std::string& name, const std::string& bytes);
