#include "sim/medium.h"

namespace sim {

// A medium in memory gains nothing from runs: sector by sector.
void Medium::readRun(uint64_t lba, uint32_t count, uint8_t* sectors) {
    for (uint32_t i = 0; i < count; ++i) read(lba + i, sectors + size_t{i} * 512);
}

uint32_t Medium::writeRun(uint64_t lba, uint32_t count, const uint8_t* sectors) {
    for (uint32_t i = 0; i < count; ++i) write(lba + i, sectors + size_t{i} * 512);
    return count;
}

}  // namespace sim
