/*
 * Turns a text dump of hex numbers into an array of exactly the size the caller asked for. Both
 * public readers hand a digit width to one tokenizer, which loads the file, checks and converts
 * item by item, and stops at the first problem. They parse into a temporary vector and narrow it
 * into the caller's array only once the whole file has passed, so a failed read leaves that array
 * as it was.
 */
#include "sim/hex_file.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "sim/printable_text.h"
#include "sim/small_file.h"

namespace sim {

namespace {

// A dump of one sector is about 1.5 KB of text; room for blank lines and wide spacing.
constexpr size_t kMaxHexFileBytes = 64 * 1024;

// Reads `count` tokens of exactly `digits` hex digits each.
bool readTokens(const std::string& path, unsigned digits, size_t count, std::string* error,
                uint32_t* out) {
    std::string text;
    if (!readSmallFile(path, kMaxHexFileBytes, "", &text, error)) return false;
    std::istringstream in(text);
    const std::string name = printableText(path);
    std::string token;
    size_t n = 0;
    while (in >> token) {
        // The exact width and isxdigit keep out signs and prefixes that stoul would accept: for 4
        // digits "00FF" passes, "FF" and "0xFF" do not.
        bool hex = token.size() == digits;
        for (char c : token) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        if (!hex) {
            if (error)
                *error = name + ": item " + std::to_string(n + 1) + " '" + printableText(token) +
                         "' is not " + std::to_string(digits) + " hex digits";
            return false;
        }
        // Checked before the store, so a surplus item cannot write past the end of out.
        if (n == count) {
            if (error) *error = name + ": more than " + std::to_string(count) + " items";
            return false;
        }
        out[n++] = static_cast<uint32_t>(std::stoul(token, nullptr, 16));
    }
    if (n != count) {
        if (error)
            *error = name + ": " + std::to_string(n) + " items, expected " + std::to_string(count);
        return false;
    }
    return true;
}

}  // namespace

bool readHexWords(const std::string& path, uint16_t* words, size_t count, std::string* error) {
    std::vector<uint32_t> values(count, 0);
    if (!readTokens(path, 4, count, error, values.data())) return false;
    for (size_t i = 0; i < count; ++i) words[i] = static_cast<uint16_t>(values[i]);
    return true;
}

bool readHexBytes(const std::string& path, uint8_t* bytes, size_t count, std::string* error) {
    std::vector<uint32_t> values(count, 0);
    if (!readTokens(path, 2, count, error, values.data())) return false;
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(values[i]);
    return true;
}

}  // namespace sim
