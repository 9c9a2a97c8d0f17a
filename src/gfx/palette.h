// The 16 colours of the EGA/VGA 16-colour modes: each palette register holds one of the EGA's 64
// colours, and the VGA's DAC shows it as the RGB value below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace gfx {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using PaletteRegisters = std::array<uint8_t, 16>;  // EGA colour numbers 0..63
using Colours = std::array<Rgb, 16>;               // what each pixel value looks like

// The palette registers after a mode set: 0-5, 20 (brown), 7, 56-63.
constexpr PaletteRegisters kDefaultPaletteRegisters = {0,  1,  2,  3,  4,  5,  20, 7,
                                                       56, 57, 58, 59, 60, 61, 62, 63};

// An EGA colour number (bits: 0 blue, 1 green, 2 red at two thirds, 3-5 the same at one third)
// as the VGA's default DAC shows it.
constexpr Rgb egaColourRgb(uint8_t ega) {
    auto level = [ega](int hi, int lo) {
        return static_cast<uint8_t>(((ega >> hi) & 1) * 0xAA + ((ega >> lo) & 1) * 0x55);
    };
    return Rgb{level(2, 5), level(1, 4), level(0, 3)};
}

constexpr Colours coloursOf(const PaletteRegisters& registers) {
    Colours c{};
    for (size_t i = 0; i < c.size(); ++i) c[i] = egaColourRgb(registers[i] & 63);
    return c;
}

// The standard VGA 16-colour palette (BLACK .. WHITE).
constexpr Colours kVgaColours = coloursOf(kDefaultPaletteRegisters);

}  // namespace gfx
