// The register image of a software interrupt or a far call into a driver (the C library's
// int86 and the XMS entry point).
#pragma once

#include <cstdint>

namespace platform {

struct CpuRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, es = 0;
    bool carry = false;
    // DS:SI as a pointer: the XMS move function takes its move structure here.
    const void* dsSi = nullptr;

    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(bx); }
    uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    uint8_t cl() const { return static_cast<uint8_t>(cx); }
    uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
    uint8_t dl() const { return static_cast<uint8_t>(dx); }
    uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
    void setAh(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    void setAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void setBl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
};

}  // namespace platform
