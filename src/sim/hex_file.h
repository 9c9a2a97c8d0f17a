// Hex dumps of drive sectors, as captured from real drives: IDENTIFY as 256 words of four hex
// digits, SMART sectors as 512 bytes of two hex digits, separated by blanks or line ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

bool readHexWords(const std::string& path, uint16_t* words, size_t count, std::string* error);
bool readHexBytes(const std::string& path, uint8_t* bytes, size_t count, std::string* error);

}  // namespace sim
