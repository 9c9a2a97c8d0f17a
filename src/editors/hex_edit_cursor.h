// The cursor rules the buffer editor and the sector editor share. Each of the 16 bytes of a line
// has a hex area (columns 3i and 3i+1: high and low digit, 3i+2 is the blank between bytes)
// and a character cell (column i). Rows are the editors' own business: this is the column and
// the mode, and how a typed key changes a byte.
#pragma once

#include <cstdint>

struct HexEditColumn {
    static constexpr int kHexOffset = 7;       // screen column of column 0 in hex mode
    static constexpr int kCharOffset = 57;     // and in character mode
    static constexpr int kLastHexColumn = 45;  // high digit of byte 15: where End goes
    static constexpr int kLastHexDigit = 46;   // low digit of byte 15
    static constexpr int kLastCharColumn = 15;

    int column = 0;
    bool characterMode = false;

    int screenColumn() const { return column + (characterMode ? kCharOffset : kHexOffset); }
    int byteInLine() const { return characterMode ? column : column / 3; }

    void toggleMode();  // Tab: the cursor stays on the same byte
    void home() { column = 0; }
    void end() { column = characterMode ? kLastCharColumn : kLastHexColumn; }
    void left();
    void right();

    // A typed key: in hex mode a hex digit replaces the digit under the cursor, in character
    // mode any code from 20h up is stored as it is. False when the key changes nothing.
    bool applyTypedKey(uint8_t& byte, uint8_t key) const;

    // After a stored change the cursor moves on. True when it ran off the end of the line
    // (it is then at column 0 and the editor moves it down a row, if it can).
    bool advanceAfterEntry();
};
