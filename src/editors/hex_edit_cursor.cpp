/*
 * Moves an edit cursor within one 16-byte line and merges typed keys into bytes. The mode decides
 * what a column means, so each operation branches on it. An editor calls applyTypedKey first and
 * advanceAfterEntry only when that succeeded.
 */
#include "editors/hex_edit_cursor.h"

namespace {

int hexDigitValue(uint8_t key) {
    if (key >= '0' && key <= '9') return key - '0';
    if (key >= 'a' && key <= 'f') return key - 'a' + 10;
    if (key >= 'A' && key <= 'F') return key - 'A' + 10;
    return -1;
}

bool onHighDigit(int column) {
    return column % 3 == 0;
}

}  // namespace

void HexEditColumn::toggleMode() {
    // The digit is lost on the way: hex column 46 becomes cell 15, which returns as column 45.
    column = characterMode ? column * 3 : column / 3;
    characterMode = !characterMode;
}

void HexEditColumn::left() {
    if (column == 0) return;
    if (characterMode) {
        --column;
    } else {
        // From a high digit two steps skip the blank: 3 goes to 1.
        column -= onHighDigit(column) ? 2 : 1;
    }
}

void HexEditColumn::right() {
    if (characterMode) {
        if (column < kLastCharColumn) ++column;
    } else if (column <= kLastHexColumn) {
        column += onHighDigit(column) ? 1 : 2;
    }
}

bool HexEditColumn::applyTypedKey(uint8_t& byte, uint8_t key) const {
    if (characterMode) {
        if (key < 0x20) return false;
        byte = key;
        return true;
    }
    const int digit = hexDigitValue(key);
    if (digit < 0) return false;
    // The other digit is kept: 'a' typed on the high digit of 3Ch gives ACh.
    byte = onHighDigit(column) ? static_cast<uint8_t>((byte & 0x0F) | digit << 4)
                               : static_cast<uint8_t>((byte & 0xF0) | digit);
    return true;
}

bool HexEditColumn::advanceAfterEntry() {
    if (characterMode) {
        if (column < kLastCharColumn) {
            ++column;
            return false;
        }
    } else if (column < kLastHexDigit) {
        column += onHighDigit(column) ? 1 : 2;
        return false;
    }
    column = 0;
    return true;
}
