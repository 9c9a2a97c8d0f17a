// A picture shown in another number of pixels than it has (text cells, a small terminal image):
// each shown pixel stands for the area of the picture it covers, so that lines one pixel wide do
// not vanish and the colours marked as findings show wherever they were drawn.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace gfx {

// The colour the area [x0, x1) x [y0, y1) shows as: the first of the picture's marks drawn in
// it, else its most frequent colour other than 0 (the lower one on a tie), else 0.
uint8_t areaColour(const Picture& picture, int x0, int y0, int x1, int y1);

// The picture in width x height pixels, its colours and marks kept, its texts left out (their
// places belong to the old size). An area is at least one pixel, so growing repeats pixels.
Picture resizedPicture(const Picture& picture, int width, int height);

}  // namespace gfx
