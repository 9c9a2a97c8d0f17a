// The small scalar types of the framework's documented interface, so that code written against
// it (ushort fields, Boolean results, True/False) compiles unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

typedef unsigned short ushort;
typedef unsigned char uchar;
typedef unsigned long ulong;
typedef bool Boolean;

#ifndef True
inline constexpr bool True = true;
#endif
#ifndef False
inline constexpr bool False = false;
#endif

// One screen cell: CP866 character in the low byte, colour attribute in the high byte.
typedef ushort TScreenCell;
// A colour attribute: background in the high nibble, foreground in the low one (text-mode
// VGA attributes; bit 7 is a bright background, never blinking).
typedef uchar TColorAttr;

// The widest line a view may draw.
inline constexpr int maxViewWidth = 256;
