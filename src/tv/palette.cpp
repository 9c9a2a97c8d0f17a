/*
 * Gives each palette its own heap array, entry count first, so copies share no storage.
 */
#include "tv/palette.h"

#include <cstring>

TPalette::TPalette(const char* d, ushort len) : data(new TColorAttr[len + 1]) {
    data[0] = static_cast<TColorAttr>(len);
    std::memcpy(data + 1, d, len);
}

TPalette::TPalette(const TPalette& other) : data(new TColorAttr[other.data[0] + 1]) {
    std::memcpy(data, other.data, other.data[0] + 1);
}

TPalette::~TPalette() {
    delete[] data;
}

TPalette& TPalette::operator=(const TPalette& other) {
    if (this != &other) {
        // Allocating before the delete leaves the palette intact if new throws.
        auto* copy = new TColorAttr[other.data[0] + 1];
        std::memcpy(copy, other.data, other.data[0] + 1);
        delete[] data;
        data = copy;
    }
    return *this;
}
