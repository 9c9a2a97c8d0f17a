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

// The same reading for a number that decides where the drive is written: true only when the
// whole text is one number (blanks around it aside), so "A0000H" (upper-case H is no marker)
// or "12,5" is refused instead of being read as 0 or 12. `text` is not changed.
bool parseWholeNumber(const char* text, uint64_t* value);
