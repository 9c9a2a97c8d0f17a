// Numbers the editors' dialogs take as hexadecimal text (the C library's "%lx").
#pragma once

#include <cstdint>

// Blanks, an optional 0x, hex digits up to the first other character. No digit reads as 0.
// The value saturates at 40 bits, so a huge number stays huge (and out of any buffer's range)
// even after it is multiplied by a block size.
uint64_t readHexNumber(const char* text);
