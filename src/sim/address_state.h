// The maximum address of a drive with the host protected area: what it reports now, what the
// next power on restores, and what the SET MAX commands just did. The drive keeps it; the
// nv-state file stores part of it.
#pragma once

#include <cstdint>

namespace sim {

struct AddressState {
    uint64_t nativeSectors = 0;
    uint64_t sectors = 0;             // user capacity now (maximum address + 1)
    uint64_t nonVolatileSectors = 0;  // what the next power on restores
    bool nonVolatileSetThisPowerCycle = false;
    bool extSetUsed = false;       // a SET MAX ADDRESS EXT makes 28-bit SET MAX abort
    uint8_t nativeJustRead = 0;    // F8h or 27h when the command just done read it
    uint8_t nativeReadBefore = 0;  // the same, as seen by the command now running
};

}  // namespace sim
