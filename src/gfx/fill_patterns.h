// The predefined fill patterns of the graphics driver (EMPTY_FILL .. CLOSE_DOT_FILL), 8x8 bits,
// the top row first and the leftmost pixel in the high bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace gfx {

using FillPattern = std::array<uint8_t, 8>;

// The pattern of a style 0..11; styles outside that range give the solid one.
const FillPattern& fillPattern(int style);

}  // namespace gfx
