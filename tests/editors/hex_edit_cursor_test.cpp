/*
 * Checks the cursor arithmetic for one 16-byte line of a hex editor. In hex mode a byte takes
 * three columns, two digits and a blank, so the columns run from 0 to 46; in character mode they
 * run from 0 to 15. The mode and the column together are the state that movement, typing and the
 * screen position work from. Entering a key takes two calls: applyTypedKey changes the byte, then
 * advanceAfterEntry moves the cursor.
 */
#include "editors/hex_edit_cursor.h"

#include <gtest/gtest.h>

namespace {

enum class Key { kLeft, kRight, kHome, kEnd, kTab };

// Turns a key of the table below into the matching cursor call, with Tab as the mode switch.
void press(HexEditColumn& cursor, Key key) {
    switch (key) {
        case Key::kLeft:
            cursor.left();
            break;
        case Key::kRight:
            cursor.right();
            break;
        case Key::kHome:
            cursor.home();
            break;
        case Key::kEnd:
            cursor.end();
            break;
        case Key::kTab:
            cursor.toggleMode();
            break;
    }
}

TEST(HexEditColumn, MovementInBothModes) {
    // Moves in hex mode skip the blanks: from 3 left goes to 1, past blank 2. End stops on 45, the
    // first digit of the last byte, not on 46. Tab keeps the byte but not the digit: column 13 is
    // the second digit of byte 4 (13 / 3), so it becomes 4, and going back gives 4 * 3 = 12.
    struct Case {
        bool characterMode;
        int from;
        Key key;
        int to;
        bool characterModeAfter;
    } cases[] = {
        {false, 0, Key::kLeft, 0, false},    {false, 1, Key::kLeft, 0, false},
        {false, 3, Key::kLeft, 1, false},    {false, 4, Key::kLeft, 3, false},
        {false, 0, Key::kRight, 1, false},   {false, 1, Key::kRight, 3, false},
        {false, 43, Key::kRight, 45, false}, {false, 45, Key::kRight, 46, false},
        {false, 46, Key::kRight, 46, false}, {false, 20, Key::kHome, 0, false},
        {false, 3, Key::kEnd, 45, false},    {false, 13, Key::kTab, 4, true},
        {false, 46, Key::kTab, 15, true},    {true, 0, Key::kLeft, 0, true},
        {true, 5, Key::kLeft, 4, true},      {true, 14, Key::kRight, 15, true},
        {true, 15, Key::kRight, 15, true},   {true, 3, Key::kEnd, 15, true},
        {true, 9, Key::kHome, 0, true},      {true, 4, Key::kTab, 12, false},
    };
    for (const Case& c : cases) {
        HexEditColumn cursor;
        cursor.characterMode = c.characterMode;
        cursor.column = c.from;
        press(cursor, c.key);
        EXPECT_EQ(cursor.column, c.to) << c.characterMode << " from " << c.from;
        EXPECT_EQ(cursor.characterMode, c.characterModeAfter) << "from " << c.from;
    }
}

TEST(HexEditColumn, ScreenColumnAndByteOfEachMode) {
    HexEditColumn cursor;
    cursor.column = 13;
    // Hex columns start at screen column 7, so 13 lands on 20; characters start at 57, so byte 4
    // lands on 61.
    EXPECT_EQ(cursor.screenColumn(), 20);
    EXPECT_EQ(cursor.byteInLine(), 4);
    cursor.toggleMode();
    EXPECT_EQ(cursor.screenColumn(), 61);
    EXPECT_EQ(cursor.byteInLine(), 4);
}

TEST(HexEditColumn, HexDigitsReplaceTheDigitUnderTheCursor) {
    HexEditColumn cursor;
    uint8_t byte = 0x00;
    // At column 0 the high digit is replaced and the low one kept; at column 1 it is the other way
    // round. The call leaves the column alone.
    EXPECT_TRUE(cursor.applyTypedKey(byte, '4'));
    EXPECT_EQ(byte, 0x40);
    EXPECT_FALSE(cursor.advanceAfterEntry());
    EXPECT_EQ(cursor.column, 1);
    EXPECT_TRUE(cursor.applyTypedKey(byte, '1'));
    EXPECT_EQ(byte, 0x41);
    EXPECT_FALSE(cursor.advanceAfterEntry());
    EXPECT_EQ(cursor.column, 3);  // the blank column is skipped

    struct Case {
        uint8_t key;
        bool taken;
        uint8_t high;
    } keys[] = {{'a', true, 0xA}, {'F', true, 0xF}, {'9', true, 0x9}, {'g', false, 0},
                {' ', false, 0},  {'x', false, 0},  {0xE0, false, 0}};
    // The cursor now stands on column 3, a first digit, so an accepted key changes the high half:
    // 'a' turns 0x07 into 0xA7. A refused key must leave the value untouched.
    for (const Case& k : keys) {
        uint8_t value = 0x07;
        EXPECT_EQ(cursor.applyTypedKey(value, k.key), k.taken) << int(k.key);
        EXPECT_EQ(value, k.taken ? (k.high << 4 | 0x07) : 0x07) << int(k.key);
    }
}

TEST(HexEditColumn, CharacterModeStoresCodesFrom20h) {
    HexEditColumn cursor;
    cursor.characterMode = true;
    uint8_t byte = 0x11;
    // Escape is below 20h and is refused, while '5' further down is stored as its character code
    // and not as a digit.
    EXPECT_FALSE(cursor.applyTypedKey(byte, 0x1B));
    EXPECT_EQ(byte, 0x11);
    EXPECT_TRUE(cursor.applyTypedKey(byte, 'Q'));
    EXPECT_EQ(byte, 'Q');
    EXPECT_TRUE(cursor.applyTypedKey(byte, 0xE0));  // Cyrillic in CP866
    EXPECT_EQ(byte, 0xE0);
    EXPECT_TRUE(cursor.applyTypedKey(byte, '5'));
    EXPECT_EQ(byte, '5');
}

TEST(HexEditColumn, EntryRunsOffTheLineEnd) {
    HexEditColumn hex;
    hex.column = 45;
    // The result is true when the entry ran past the last column and the cursor wrapped to 0. In
    // hex mode that takes both digits of the last byte; in character mode one key at column 15 is
    // enough.
    EXPECT_FALSE(hex.advanceAfterEntry());
    EXPECT_EQ(hex.column, 46);
    EXPECT_TRUE(hex.advanceAfterEntry());
    EXPECT_EQ(hex.column, 0);

    HexEditColumn text;
    text.characterMode = true;
    text.column = 15;
    EXPECT_TRUE(text.advanceAfterEntry());
    EXPECT_EQ(text.column, 0);
}

}  // namespace
