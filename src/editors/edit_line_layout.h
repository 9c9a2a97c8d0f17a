// One line of 16 bytes as the buffer editor and the sector editor draw it: the address, the hex
// cells and the character cells, each byte in the plain colour when it equals the stored byte
// and in the highlight colour when it is an unsaved change.
#pragma once

#include <cstdint>

#include "editors/dump_layout.h"

namespace edit_colour {
constexpr uint8_t kSaved = 1;
constexpr uint8_t kAddress = 2;
constexpr uint8_t kUnsaved = 3;
constexpr uint8_t kTitle = 6;
}  // namespace edit_colour

constexpr int kEditLineBytes = 16;

// `edited` and `stored` hold the line's 16 bytes; only the first `present` of them exist
// (the rest are blank cells). Blanks are in the plain colour.
DumpRow layoutEditLine(uint32_t address, const uint8_t* edited, const uint8_t* stored, int present);
