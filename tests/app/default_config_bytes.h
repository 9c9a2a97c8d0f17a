// The bytes of morv.cfg as a first run writes them, written out independently of the code that
// makes them: every offset not listed is zero.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

inline std::vector<uint8_t> expectedDefaultConfigBytes() {
    std::vector<uint8_t> bytes(707, 0);
    const std::vector<std::pair<size_t, std::vector<uint8_t>>> set = {
        {460, {0x00, 0x00, 0x00, 0xFE, 0xFF, 0xA0, 0xA0}},
        {471, {0x01, 0x00}},
        {473, {0x70, 0x01}},
        {477, {0x76, 0x03}},
        {479, {0x00, 0x8C}},
        {481, {0x02, 0x90}},
        {499, {0xF8, 0x03}},
        {501, {0x20, 0x1C, 0x00, 0x00}},
        {505, {0x0A, 0x00}},
    };
    for (const auto& [offset, value] : set) {
        for (size_t i = 0; i < value.size(); ++i) bytes[offset + i] = value[i];
    }
    return bytes;
}
