// One line of cells that a view composes before writing it with writeLine/writeBuf.
#pragma once

#include "tv/tvtypes.h"

class TDrawBuffer {
  public:
    // Copies `count` characters of `source` (stopping at a NUL), with `attr` unless it is 0.
    void moveBuf(ushort indent, const void* source, ushort attr, ushort count);
    // `count` copies of `c` (c == 0 keeps the characters), with `attr` unless it is 0.
    void moveChar(ushort indent, char c, ushort attr, ushort count);
    // A string with ~hot~ parts: the low byte of `attrs` colours normal text, the high byte the
    // text between tildes. Returns the number of cells written.
    ushort moveCStr(ushort indent, const char* str, ushort attrs);
    // A plain string with `attr` (0 keeps the attributes); at most maxWidth cells.
    ushort moveStr(ushort indent, const char* str, ushort attr);
    ushort moveStr(ushort indent, const char* str, ushort attr, ushort maxWidth);
    void putAttribute(ushort indent, ushort attr);
    void putChar(ushort indent, ushort c);

    TScreenCell data[maxViewWidth];
};

// The displayed length of a ~hot~ string (tildes do not count).
int cstrlen(const char* s);
