/*
 * Turns the 16-colour screen into a BMP held in memory, makes a file name from the drive's serial
 * number and writes finished bytes to disk. Encoding and writing are separate, so the same writer
 * takes the bytes of any encoder.
 */
#include "surface/screenshot_file.h"

#include "services/atomic_file_write.h"

namespace {

constexpr uint32_t kInfoHeaderBytes = 40;
constexpr size_t kNameCharacters = 8;
constexpr const char* kFallbackName = "graph";

// BMP numbers are little-endian: the low byte goes first, whatever the host's order.
void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Explicit ranges keep the result independent of the locale, and a negative char falls outside
// them all.
bool safeInName(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

}  // namespace

std::string encodeScreenBmp(const ScreenPixels& pixels) {
    std::string out;
    out.reserve(kBmpFileBytes);
    out += "BM";
    put32(out, kBmpFileBytes);
    put32(out, 0);
    // Offset of the pixels: 14 bytes of file header, 40 of info header and 16 colours of 4 bytes
    // make 118.
    put32(out, kBmpHeaderBytes);
    put32(out, kInfoHeaderBytes);
    put32(out, kScreenshotWidth);
    put32(out, kScreenshotHeight);  // positive: the rows go bottom-up
    put16(out, 1);                  // planes
    put16(out, 4);                  // bits per pixel
    put32(out, 0);                  // no compression
    put32(out, 0);                  // image size (may be 0 without compression)
    put32(out, 0);                  // pixels per metre, x and y
    put32(out, 0);
    put32(out, 0);  // colours used, important
    put32(out, 0);
    for (const auto& rgb : kScreenshotColours) {
        for (int c = 2; c >= 0; --c) out += static_cast<char>(rgb[c]);
        out += '\0';
    }
    // A row is 640 / 2 = 320 bytes, already a multiple of 4, so it needs none of the padding BMP
    // rows may require. Pixels 5 and 12 pack into 5Ch.
    for (int y = kScreenshotHeight - 1; y >= 0; --y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * kScreenshotWidth;
        for (int x = 0; x < kScreenshotWidth; x += 2) {
            out += static_cast<char>((row[x] & 0x0F) << 4 | (row[x + 1] & 0x0F));
        }
    }
    return out;
}

std::string screenshotBaseName(std::string_view serialField) {
    size_t first = 0;
    while (first < serialField.size() && serialField[first] == ' ') ++first;
    std::string word;
    for (size_t i = first; i < serialField.size(); ++i) {
        const char c = serialField[i];
        if (c == ' ' || c == '\0') break;
        if (safeInName(c)) word += c;
    }
    // The cut comes before the dots are stripped because it can expose one: "AB.1234567" is cut to
    // ".1234567" and ends as "1234567".
    if (word.size() > kNameCharacters) word.erase(0, word.size() - kNameCharacters);
    // No hidden file, and no name of dots alone ("." and ".." are folders).
    word.erase(0, word.find_first_not_of('.'));
    if (word.empty()) word = kFallbackName;
    return word;
}

bool writeScreenshotFile(const std::string& name, const std::string& bytes) {
    // Empty bytes are how an encoder reports that it has no picture, so they count as failure and
    // leave an existing file alone.
    return !bytes.empty() && replaceFileAtomically(name.c_str(), bytes);
}
