#include "sim/hex_file.h"

#include <cctype>
#include <fstream>
#include <vector>

namespace sim {

namespace {

// Reads `count` tokens of exactly `digits` hex digits each.
bool readTokens(const std::string& path, unsigned digits, size_t count, std::string* error,
                uint32_t* out) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::string token;
    size_t n = 0;
    while (in >> token) {
        bool hex = token.size() == digits;
        for (char c : token) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        if (!hex) {
            if (error)
                *error = path + ": item " + std::to_string(n + 1) + " '" + token + "' is not " +
                         std::to_string(digits) + " hex digits";
            return false;
        }
        if (n == count) {
            if (error) *error = path + ": more than " + std::to_string(count) + " items";
            return false;
        }
        out[n++] = static_cast<uint32_t>(std::stoul(token, nullptr, 16));
    }
    if (n != count) {
        if (error)
            *error = path + ": " + std::to_string(n) + " items, expected " + std::to_string(count);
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
