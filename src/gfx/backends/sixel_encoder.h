// A picture as a sixel image (DEC's six-pixel-high bands): the 16 colours as registers 0..15,
// each band run-length encoded colour by colour.
#pragma once

#include <string>

#include "gfx/picture.h"

namespace gfx {

// The whole DCS string, from ESC P to ESC \, of the picture scaled to width x height pixels
// (resizedPicture: a pixel grows by repeating, an area shrinks to its marks or its lines).
std::string encodeSixel(const Picture& picture, int width, int height);

}  // namespace gfx
