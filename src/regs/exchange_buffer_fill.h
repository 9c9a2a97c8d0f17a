// The two patterns "Создать" fills an exchange-buffer block with.
#pragma once

#include <cstdint>

class XmsBlock;

// Every byte of the first `length` bytes is `fill` (an odd length gets its last word whole).
void fillBufferWithCode(XmsBlock& block, uint32_t length, uint8_t fill);

// Numbered 512-byte blocks over `length` cut down to a multiple of 512; returns that length.
// Each block: its number (from 0, 32-bit little-endian) in bytes 0..3, "* MORV *" in bytes
// 16..23, 00h in byte 24, `fill` everywhere else, so a sector read back later tells where in
// the buffer it came from.
uint32_t fillBufferWithBlocks(XmsBlock& block, uint32_t length, uint8_t fill);

constexpr uint32_t kFillBlockBytes = 512;
