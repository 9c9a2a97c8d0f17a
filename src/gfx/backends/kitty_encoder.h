// A picture for the kitty graphics protocol: RGB pixels, base64, sent in chunks of at most
// 4096 characters, each an APC command of its own.
#pragma once

#include <string>
#include <string_view>

#include "gfx/picture.h"

namespace gfx {

std::string base64(std::string_view bytes);

// The APC commands that transmit `payload` (already in the wire format the keys name) with
// the control keys `keys` on the first chunk; later chunks carry only m=.
std::string kittyChunks(std::string_view keys, std::string_view payload);

// The picture as 24-bit RGB rows, top to bottom.
std::string rgbBytes(const Picture& picture);

// Transmit-and-display of the picture as image 1, placement 1, at the cursor, scaled to
// columns x rows cells, the cursor left where it was, no answer wanted. The pixels are zlib
// compressed when the build has zlib.
std::string encodeKitty(const Picture& picture, int columns, int rows);

}  // namespace gfx
