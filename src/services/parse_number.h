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

// The same reading for a text that must be one number and nothing else: true, with the value,
// when the text holds digits (after the markers above) followed by nothing but blanks, and the
// value fits 64 bits. "1F4000H" (an upper-case H is no marker) or "-5" give false.
bool parseWholeNumber(char* text, uint64_t& value);
