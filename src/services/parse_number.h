#pragma once

#include <cstdint>

// Reads a number typed as text. A lower-case "h" anywhere marks it hexadecimal and becomes a
// blank, a lower-case "x" marks it hexadecimal and becomes the digit 0 (so 1f4h, 0x1f4 and x1f4
// are all 500); otherwise it is decimal. The markers are removed from `text` in place. Leading
// blanks are skipped and reading stops at the first character that does not fit; no digit at
// all gives 0, and a value beyond 32 bits gives FFFFFFFFh.
uint32_t parseNumber(char* text);

// The same reading for numbers that need more than 32 bits, such as the LBA of a 48-bit drive:
// a value beyond 64 bits gives FFFFFFFFFFFFFFFFh.
uint64_t parseLargeNumber(char* text);
