/*
 * Draws and edits hex values in place, with the cursor column alone deciding which four bits a
 * typed digit replaces. A key goes first to the base view; cursor keys are then consumed, a hex
 * digit changes the value and turns the event into cmValueChanged, and other keys are left for the
 * owner. Loading a value with setData does not move the cursor, so the owner can refresh a field
 * while the user is typing in it.
 */
#include "regs/hex_fields.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "services/commands.h"
#include "tv/drawbuffer.h"
#include "tv/event.h"
#include "tv/keys.h"

namespace {

// Owner's palette entries the fields are drawn in.
constexpr ushort kWordFieldColor = 21;
constexpr ushort kByteRowColor = 5;

// The digit key becomes the change notice for the dialog (the other fields stay as they are).
void notifyChange(TEvent& event) {
    // The event is changed rather than cleared, so it goes on to the owner as a command within the
    // same dispatch.
    event.what = evCommand;
    event.message.command = cmValueChanged;
}

}  // namespace

int hexDigitValue(char c) {
    const int u = std::toupper(static_cast<unsigned char>(c));
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

THexWordField::THexWordField(const TRect& bounds, Kind aKind)
    : TView(bounds), wide(aKind != kAlwaysNarrow), kind(aKind) {
    options |= ofSelectable | ofFirstClick;
    cursor.x = static_cast<short>(firstColumn());
    showCursor();
}

void THexWordField::draw() {
    char text[8];
    if (wide) {
        std::snprintf(text, sizeof text, "%04x", value);
    } else {
        // Only the display is cut to the low byte. The high byte stays in the value, and getData
        // still returns all 16 bits.
        std::snprintf(text, sizeof text, "  %02x", value & 0xFF);
    }
    TDrawBuffer b;
    b.moveChar(0, ' ', getColor(kWordFieldColor), static_cast<ushort>(size.x));
    b.moveStr(0, text, getColor(kWordFieldColor));
    writeLine(0, 0, static_cast<short>(size.x), 1, b);
}

void THexWordField::getData(void* rec) {
    std::memcpy(rec, &value, sizeof value);
}

void THexWordField::setData(void* rec) {
    std::memcpy(&value, rec, sizeof value);
    drawView();
}

void THexWordField::setWide(bool flag) {
    if (kind != kFollowsLba48) return;
    wide = flag;
    // Columns 0 and 1 are blank in a narrow field, so a cursor standing there moves to the first
    // visible digit. Otherwise the next digit would change the hidden high byte.
    if (!wide && cursor.x < 2) setCursor(2, 0);
    drawView();
}

void THexWordField::typeDigit(int digit) {
    const int column = cursor.x;
    // Column 0 is the highest digit. Typing A in column 1 of 1234h gives a shift of 8 and the
    // value 1A34h.
    const int shift = 4 * (3 - column);
    value = static_cast<uint16_t>((value & ~(0xF << shift)) | digit << shift);
    // In the last column the cursor stays put, so further digits keep replacing the lowest one.
    if (column < 3) setCursor(column + 1, 0);
    drawView();
}

void THexWordField::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what != evKeyDown) return;
    int column = cursor.x;
    switch (event.keyDown.keyCode) {
        case kbHome:
            column = firstColumn();
            break;
        case kbLeft:
            if (column > firstColumn()) --column;
            break;
        case kbRight:
            if (column < 3) ++column;
            break;
        case kbEnd:
            column = 3;
            break;
        default: {
            const int digit = hexDigitValue(static_cast<char>(event.keyDown.charScan.charCode));
            if (digit < 0) return;  // not ours: the dialog gets it
            typeDigit(digit);
            notifyChange(event);
            return;
        }
    }
    setCursor(column, 0);
    clearEvent(event);
}

THexByteRow::THexByteRow(const TRect& bounds) : TView(bounds) {
    options |= ofSelectable | ofFirstClick;
    showCursor();
}

void THexByteRow::draw() {
    TDrawBuffer b;
    const ushort color = getColor(kByteRowColor);
    b.moveChar(0, ' ', color, static_cast<ushort>(size.x));
    for (int i = 0; i < kBytes; ++i) {
        char text[4];
        std::snprintf(text, sizeof text, "%02x ", bytes[i]);
        b.moveStr(static_cast<ushort>(3 * i), text, color);
    }
    writeLine(0, 0, static_cast<short>(size.x), 1, b);
}

void THexByteRow::getData(void* rec) {
    std::memcpy(rec, bytes, kBytes);
}

void THexByteRow::setData(void* rec) {
    std::memcpy(bytes, rec, kBytes);
    drawView();
}

void THexByteRow::typeDigit(int digit) {
    const int position = cursor.x;
    // Three columns belong to each byte: position 4 is byte 1, low digit, so typing 7 there turns
    // B4h into B7h.
    uint8_t& byte = bytes[position / 3];
    if (position % 3 == 0) {
        byte = static_cast<uint8_t>((byte & 0x0F) | digit << 4);
    } else {
        byte = static_cast<uint8_t>((byte & 0xF0) | digit);
    }
    int next = 0;
    if (position < kColumns - 2) {
        // From position 4 the cursor skips the blank at 5 and lands on 6. After the low digit of
        // the last byte, position 46, it returns to 0.
        next = position + 1;
        if (next % 3 == 2) ++next;  // over the blank between bytes
    }
    setCursor(next, 0);
    drawView();
}

void THexByteRow::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what != evKeyDown) return;
    int position = cursor.x;
    const int lastLowDigit = kColumns - 2;
    switch (event.keyDown.keyCode) {
        case kbHome:
            position = 0;
            break;
        case kbLeft:
            if (position == 0) break;
            // From a high digit the step is two columns, over the blank: 6 goes to 4, while 4 goes
            // to 3. The step right mirrors this.
            position -= position % 3 == 0 ? 2 : 1;
            break;
        case kbRight:
            if (position >= lastLowDigit) break;
            position += position % 3 == 1 ? 2 : 1;
            break;
        case kbEnd:
            position = kColumns - 1;
            break;
        default: {
            const int digit = hexDigitValue(static_cast<char>(event.keyDown.charScan.charCode));
            if (digit < 0) return;
            typeDigit(digit);
            notifyChange(event);
            return;
        }
    }
    setCursor(position, 0);
    clearEvent(event);
}
