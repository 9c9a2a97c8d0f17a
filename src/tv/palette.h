// A palette maps a view's colour indexes (1-based) to its owner's indexes, and at the top to
// text attributes. data[0] holds the number of entries.
#pragma once

#include "tv/tvtypes.h"

class TPalette {
  public:
    TPalette(const char* d, ushort len);
    TPalette(const TPalette& other);
    ~TPalette();
    TPalette& operator=(const TPalette& other);

    TColorAttr& operator[](int index) { return data[index]; }
    TColorAttr operator[](int index) const { return data[index]; }
    int size() const { return data[0]; }

    TColorAttr* data;
};
