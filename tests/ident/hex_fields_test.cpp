// Typing into the hexadecimal word field and byte row.
#include <gtest/gtest.h>

#include <cstring>

#include "regs/hex_fields.h"
#include "services/commands.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "ui_fixture.h"

namespace {

TEvent keyEvent(ushort keyCode) {
    TEvent event{};
    event.what = evKeyDown;
    event.keyDown.keyCode = keyCode;
    return event;
}

// The character sits in the same union as keyCode in Turbo Vision. One scan code serves for every
// character, since these tests look only at the character.
TEvent charEvent(char c) {
    TEvent event{};
    event.what = evKeyDown;
    event.keyDown.charScan.charCode = static_cast<uchar>(c);
    event.keyDown.charScan.scanCode = 0x10;
    return event;
}

// Puts each view into a dialog on the desktop, so that it has an owner and a place on the screen,
// and its drawn text can be compared as well as its value.
struct HexFieldTest : UiFixture {
    TDialog* dialog = nullptr;
    void SetUp() override {
        UiFixture::SetUp();
        dialog = new TDialog(TRect(0, 0, 60, 8), "");
        TProgram::deskTop->insert(dialog);
    }
    template <class View>
    View* add(View* view) {
        dialog->insert(view);
        return view;
    }
    // Sends a key to the view; true when it became cmValueChanged.
    bool press(TView* view, TEvent event) {
        // The event is this method's own copy, and handleEvent changes it in place. What the view
        // turned the key into can therefore be read from it afterwards.
        view->handleEvent(event);
        return event.what == evCommand && event.message.command == cmValueChanged;
    }
    std::string shown(TView* view, int width) {
        // The view's origin is turned into screen coordinates, so the text is read where it was
        // drawn, wherever the dialog stands.
        const TPoint at = view->makeGlobal(TPoint{0, 0});
        return screenText(at.x, at.y, width);
    }
};

TEST_F(HexFieldTest, WordFieldOverwritesTheDigitAtTheCursor) {
    auto* field = add(new THexWordField(TRect(2, 2, 6, 3), THexWordField::kAlwaysWide));
    uint16_t value = 0x1234;
    field->setData(&value);
    EXPECT_EQ(shown(field, 4), "1234");
    // Column 1 holds the second digit, so typing A turns 1234h into 1A34h and moves the cursor to
    // column 2. Capitals are accepted, but the field shows small letters.
    press(field, keyEvent(kbRight));
    EXPECT_EQ(field->cursor.x, 1);
    EXPECT_TRUE(press(field, charEvent('A')));
    EXPECT_EQ(field->getValue(), 0x1A34);
    EXPECT_EQ(field->cursor.x, 2);
    EXPECT_EQ(shown(field, 4), "1a34");
    // Four digits from Home fill the field; the cursor stays on the last one.
    press(field, keyEvent(kbHome));
    for (char c : {'f', 'E', '0', '9'}) EXPECT_TRUE(press(field, charEvent(c)));
    EXPECT_EQ(field->getValue(), 0xFE09);
    EXPECT_EQ(field->cursor.x, 3);
    // The cursor is still on column 3, so this digit replaces the 9 and leaves the other three
    // alone.
    EXPECT_TRUE(press(field, charEvent('1')));
    EXPECT_EQ(field->getValue(), 0xFE01);
    uint16_t out = 0;
    field->getData(&out);
    EXPECT_EQ(out, 0xFE01);
}

TEST_F(HexFieldTest, WordFieldCursorKeysStopAtTheEnds) {
    auto* field = add(new THexWordField(TRect(2, 2, 6, 3), THexWordField::kFollowsLba48));
    struct Step {
        ushort key;
        int column;
    };
    // The steps run on one field, so each column follows from the one before: Left at 0 and Right
    // at 3 do not move the cursor, yet the key is still consumed.
    const Step steps[] = {{kbLeft, 0}, {kbEnd, 3}, {kbRight, 3}, {kbLeft, 2}, {kbHome, 0}};
    for (const Step& s : steps) {
        TEvent event = keyEvent(s.key);
        field->handleEvent(event);
        EXPECT_EQ(event.what, evNothing);  // the field took the key
        EXPECT_EQ(field->cursor.x, s.column);
    }
}

// A narrow field shows blanks in columns 0 and 1 and keeps the cursor in columns 2 and 3. Typing 5
// at column 2 changes 1234h to 1254h, and the high byte 12h stays stored.
TEST_F(HexFieldTest, ANarrowFieldEditsOnlyTheLowByte) {
    auto* field = add(new THexWordField(TRect(2, 2, 6, 3), THexWordField::kFollowsLba48));
    uint16_t value = 0x1234;
    field->setData(&value);
    field->setWide(false);  // the cursor was at column 0
    EXPECT_EQ(field->cursor.x, 2);
    EXPECT_EQ(shown(field, 4), "  34");
    EXPECT_TRUE(press(field, charEvent('5')));
    EXPECT_EQ(field->getValue(), 0x1254);
    press(field, keyEvent(kbHome));
    EXPECT_EQ(field->cursor.x, 2);
    press(field, keyEvent(kbLeft));
    EXPECT_EQ(field->cursor.x, 2);
    // Widening shows the high byte again, which proves that narrowing hid it and did not clear it.
    field->setWide(true);
    EXPECT_EQ(shown(field, 4), "1254");
}

TEST_F(HexFieldTest, FixedKindsIgnoreSetWide) {
    auto* wide = add(new THexWordField(TRect(2, 2, 6, 3), THexWordField::kAlwaysWide));
    auto* narrow = add(new THexWordField(TRect(8, 2, 12, 3), THexWordField::kAlwaysNarrow));
    EXPECT_FALSE(narrow->isWide());
    EXPECT_EQ(narrow->cursor.x, 2);
    wide->setWide(false);
    narrow->setWide(true);
    EXPECT_TRUE(wide->isWide());
    EXPECT_FALSE(narrow->isWide());
}

// A character that is no hexadecimal digit must leave the event as evKeyDown with its character
// intact, or the dialog could not act on it. G is the first letter past the digits.
TEST_F(HexFieldTest, OtherCharactersTravelOnToTheDialog) {
    auto* field = add(new THexWordField(TRect(2, 2, 6, 3), THexWordField::kAlwaysWide));
    auto* row = add(new THexByteRow(TRect(2, 4, 50, 5)));
    for (TView* view : {static_cast<TView*>(field), static_cast<TView*>(row)}) {
        for (char c : {'G', 'z', ' ', '+'}) {
            TEvent event = charEvent(c);
            view->handleEvent(event);
            EXPECT_EQ(event.what, evKeyDown) << c;
            EXPECT_EQ(event.keyDown.charScan.charCode, uchar(c));
        }
    }
    EXPECT_EQ(field->getValue(), 0);
}

TEST_F(HexFieldTest, ByteRowFillsAllSixteenBytesAndWrapsToTheStart) {
    auto* row = add(new THexByteRow(TRect(2, 4, 50, 5)));
    // Thirty-two digits fill sixteen bytes, high nibble first, and the last one sends the cursor
    // back to column 0. Both letter cases are typed, and the row shows them small.
    const std::string digits = "0123456789abcdefFEDCBA9876543210";
    for (char c : digits) EXPECT_TRUE(press(row, charEvent(c)));
    EXPECT_EQ(row->cursor.x, 0);
    const uint8_t expected[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                  0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    uint8_t out[16];
    row->getData(out);
    EXPECT_EQ(std::memcmp(out, expected, 16), 0);
    EXPECT_EQ(shown(row, 48), "01 23 45 67 89 ab cd ef fe dc ba 98 76 54 32 10 ");
}

TEST_F(HexFieldTest, ByteRowDigitsSkipTheBlankBetweenBytes) {
    auto* row = add(new THexByteRow(TRect(2, 4, 50, 5)));
    struct Step {
        char digit;
        int columnAfter;
    };
    // Byte n has its digits at columns 3n and 3n + 1. After b at column 1 the cursor therefore
    // passes the blank at 2 and lands on 3.
    const Step steps[] = {{'a', 1}, {'b', 3}, {'c', 4}, {'d', 6}};
    for (const Step& s : steps) {
        press(row, charEvent(s.digit));
        EXPECT_EQ(row->cursor.x, s.columnAfter) << s.digit;
    }
    EXPECT_EQ(row->getBytes()[0], 0xAB);
    EXPECT_EQ(row->getBytes()[1], 0xCD);
}

TEST_F(HexFieldTest, ByteRowEndThenADigitSetsTheLastLowNibble) {
    auto* row = add(new THexByteRow(TRect(2, 4, 50, 5)));
    uint8_t bytes[16];
    std::memset(bytes, 0x77, sizeof bytes);
    row->setData(bytes);
    press(row, keyEvent(kbEnd));
    // End goes to column 47, the blank after the last byte's digits at 45 and 46. A digit typed
    // there still counts as the low nibble, so 77h becomes 71h, and the cursor wraps to 0.
    EXPECT_EQ(row->cursor.x, 47);
    EXPECT_TRUE(press(row, charEvent('1')));
    EXPECT_EQ(row->getBytes()[15], 0x71);
    EXPECT_EQ(row->cursor.x, 0);
}

TEST_F(HexFieldTest, ByteRowCursorMovesBetweenDigits) {
    auto* row = add(new THexByteRow(TRect(2, 4, 50, 5)));
    struct Step {
        ushort key;
        int column;
    };
    // Right stops at 46, so in these steps only End reaches 47. Going left from 45 skips the blank
    // at 44 and lands on 43, the low digit of byte 14.
    const Step steps[] = {
        {kbLeft, 0},  {kbRight, 1}, {kbRight, 3},  {kbRight, 4}, {kbLeft, 3},
        {kbLeft, 1},  {kbEnd, 47},  {kbRight, 47}, {kbLeft, 46}, {kbRight, 46},
        {kbLeft, 45}, {kbLeft, 43}, {kbHome, 0},
    };
    for (const Step& s : steps) {
        TEvent event = keyEvent(s.key);
        row->handleEvent(event);
        EXPECT_EQ(row->cursor.x, s.column);
    }
}

}  // namespace
