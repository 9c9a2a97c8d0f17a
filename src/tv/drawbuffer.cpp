/*
 * Composes one line of screen cells in data, each cell holding the attribute in its high byte and
 * the character in its low byte. The string and fill methods check each position against
 * maxViewWidth, so text that runs past the end is cut and a start beyond it writes nothing. Cells
 * outside the written range keep their contents, which lets calls be layered: fill the line first,
 * then put text over it.
 */
#include "tv/drawbuffer.h"

#include <cstring>

namespace {

// With attr 0x1F and 'A' (0x41) the cell becomes 0x1F41; with attr 0 the old high byte stays.
inline void setCell(TScreenCell& cell, uchar ch, ushort attr) {
    cell = static_cast<TScreenCell>(attr != 0 ? (attr << 8) | ch : (cell & 0xFF00) | ch);
}

}  // namespace

void TDrawBuffer::moveBuf(ushort indent, const void* source, ushort attr, ushort count) {
    const auto* s = static_cast<const uchar*>(source);
    for (ushort i = 0; i < count && indent + i < maxViewWidth && s[i] != 0; ++i)
        setCell(data[indent + i], s[i], attr);
}

void TDrawBuffer::moveChar(ushort indent, char c, ushort attr, ushort count) {
    for (ushort i = 0; i < count && indent + i < maxViewWidth; ++i) {
        TScreenCell& cell = data[indent + i];
        if (c != 0)
            setCell(cell, static_cast<uchar>(c), attr);
        else if (attr != 0)
            cell = static_cast<TScreenCell>((attr << 8) | (cell & 0xFF));
    }
}

ushort TDrawBuffer::moveCStr(ushort indent, const char* str, ushort attrs) {
    if (str == nullptr) return 0;
    // For attrs 0x1F70 normal text gets 0x70 and hot text 0x1F. A zero half keeps the attributes
    // already in those cells.
    ushort normal = attrs & 0xFF, hot = attrs >> 8;
    bool inHot = false;
    ushort x = indent;
    for (const char* p = str; *p != 0 && x < maxViewWidth; ++p) {
        if (*p == '~') {
            inHot = !inHot;
            continue;
        }
        setCell(data[x++], static_cast<uchar>(*p), inHot ? hot : normal);
    }
    // Tildes never advance x, so "~O~pen" at indent 5 returns 4.
    return static_cast<ushort>(x - indent);
}

ushort TDrawBuffer::moveStr(ushort indent, const char* str, ushort attr) {
    return moveStr(indent, str, attr, maxViewWidth);
}

ushort TDrawBuffer::moveStr(ushort indent, const char* str, ushort attr, ushort maxWidth) {
    if (str == nullptr) return 0;
    ushort n = 0;
    for (const char* p = str; *p != 0 && n < maxWidth && indent + n < maxViewWidth; ++p, ++n)
        setCell(data[indent + n], static_cast<uchar>(*p), attr);
    return n;
}

// Unlike the move methods, attribute 0 is stored here as a real value.
void TDrawBuffer::putAttribute(ushort indent, ushort attr) {
    if (indent < maxViewWidth)
        data[indent] = static_cast<TScreenCell>((attr << 8) | (data[indent] & 0xFF));
}

void TDrawBuffer::putChar(ushort indent, ushort c) {
    if (indent < maxViewWidth)
        data[indent] = static_cast<TScreenCell>((data[indent] & 0xFF00) | (c & 0xFF));
}

int cstrlen(const char* s) {
    if (s == nullptr) return 0;
    int n = 0;
    for (; *s != 0; ++s)
        if (*s != '~') ++n;
    return n;
}
