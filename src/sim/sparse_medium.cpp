/*
 * Simulates a disk that stores only written sectors and makes up the content of the others when
 * they are read.
 */
#include <cstring>

#include "sim/medium.h"

namespace sim {

namespace {
uint64_t splitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
}  // namespace

// The sector starts with its own LBA, then 63 chained 8-byte values, so the same LBA gives the
// same data without storage.
void patternSector(uint64_t lba, uint8_t* sector) {
    std::memcpy(sector, &lba, 8);
    uint64_t state = splitMix(lba);
    for (unsigned offset = 8; offset < 512; offset += 8) {
        state = splitMix(state);
        std::memcpy(sector + offset, &state, 8);
    }
}

void SparseMedium::read(uint64_t lba, uint8_t* sector) {
    auto it = sectors_.find(lba);
    if (it != sectors_.end()) {
        std::memcpy(sector, it->second.data(), 512);
    } else if (erased_) {
        std::memset(sector, 0, 512);
    } else {
        patternSector(lba, sector);
    }
}

void SparseMedium::write(uint64_t lba, const uint8_t* sector) {
    std::memcpy(sectors_[lba].data(), sector, 512);
}

void SparseMedium::eraseAll() {
    sectors_.clear();
    // Makes unwritten sectors read as zeros; clearing the map alone would bring the pattern back.
    erased_ = true;
}

}  // namespace sim
