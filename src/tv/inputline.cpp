/*
 * Edits a single line of text held in a heap buffer and draws the part that fits. Mouse and key
 * handling change the cursor, the selection and the first visible character, then redraw from that
 * shared state. Positions are byte offsets into the text, and the selection is half-open, from
 * selStart up to but excluding selEnd. Column 0 and the last column are reserved for the scroll
 * arrows, so a field of width w shows w - 2 characters. Stream loading rebuilds the buffer and
 * forces the positions back into range.
 */
#include "tv/inputline.h"

#include <algorithm>
#include <cstring>

#include "tv/palettes.h"

namespace {

constexpr char kLeftArrow = '\x11';
constexpr char kRightArrow = '\x10';

}  // namespace

const char* const TInputLine::name = "TInputLine";

// A size of 0 or less is treated as 1, which leaves a buffer for the terminator and no room for
// text. The buffer starts zeroed, so the text is empty.
TInputLine::TInputLine(const TRect& bounds, int aMaxLen)
    : TView(bounds), maxLen(std::max(aMaxLen, 1) - 1) {
    data = new char[maxLen + 1]();
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
}

// The buffer stays null until read allocates it; methods that measure the text must wait for that.
TInputLine::TInputLine(StreamableInit) : TView(streamableInit), data(nullptr), maxLen(0) {}

TInputLine::~TInputLine() {
    delete[] data;
}

int TInputLine::length() const {
    return static_cast<int>(std::strlen(data));
}

// At width 10, scrolling right is possible while more than 8 characters remain from firstPos. A
// delta of 0 gives False, which mouseDown uses to tell a click in the text from one on an arrow.
Boolean TInputLine::canScroll(int delta) {
    if (delta < 0) return firstPos > 0;
    if (delta > 0) return length() - firstPos + 2 > size.x;
    return False;
}

ushort TInputLine::dataSize() {
    return static_cast<ushort>(maxLen + 1);
}

void TInputLine::draw() {
    ushort color = (state & sfFocused) != 0 ? getColor(2) : getColor(1);
    TDrawBuffer b;
    b.moveChar(0, ' ', color, size.x);
    if (size.x > 2) b.moveStr(1, data + std::min(firstPos, length()), color, size.x - 2);
    if (canScroll(1)) b.moveChar(size.x - 1, kRightArrow, getColor(4), 1);
    if ((state & sfSelected) != 0) {
        if (canScroll(-1)) b.moveChar(0, kLeftArrow, getColor(4), 1);
        // Converts the selection to visible columns. With firstPos 3 and selection 5 to 9, l is 2
        // and r is 6, so columns 3 to 6 are coloured. Character 0 makes moveChar change the colour
        // and keep the text.
        int l = std::max(selStart - firstPos, 0);
        int r = std::min(selEnd - firstPos, size.x - 2);
        if (l < r) b.moveChar(l + 1, 0, getColor(3), r - l);
    }
    writeLine(0, 0, size.x, size.y, b);
    setCursor(curPos - firstPos + 1, 0);
}

void TInputLine::getData(void* rec) {
    std::memcpy(rec, data, dataSize());
}

// Takes at most maxLen bytes. Clearing the buffer first keeps remains of a longer old text out of
// the record that getData copies.
void TInputLine::setData(void* rec) {
    const char* text = static_cast<const char*>(rec);
    size_t n = strnlen(text, maxLen);
    std::memset(data, 0, maxLen + 1);
    std::memcpy(data, text, n);
    selectAll(True);
}

TPalette& TInputLine::getPalette() const {
    static TPalette palette(cpInputLine, sizeof(cpInputLine) - 1);
    return palette;
}

// Disabling puts the cursor and the view back at the start. Enabling scrolls to the end: 20
// characters at width 10 give firstPos 12, with the last 8 visible and the cursor in column 9.
void TInputLine::selectAll(Boolean enable) {
    selStart = 0;
    curPos = enable ? length() : 0;
    selEnd = curPos;
    firstPos = std::max(0, curPos - size.x + 2);
    drawView();
}

void TInputLine::setState(ushort aState, Boolean enable) {
    TView::setState(aState, enable);
    // A change of the active state matters only while the line is selected within its owner.
    if (aState == sfSelected || (aState == sfActive && (state & sfSelected) != 0))
        selectAll(enable);
}

// The move includes the terminator: in "abcdef" with 2 to 4 selected, three bytes move and "abef"
// remains. An empty selection changes nothing.
void TInputLine::deleteSelect() {
    if (selStart >= selEnd) return;
    int len = length();
    std::memmove(data + selStart, data + selEnd, len - selEnd + 1);
    curPos = selStart;
    selEnd = selStart;
}

// Scrolls no further than needed: left to the cursor if it is hidden on that side, otherwise right
// until it fits in the last column.
void TInputLine::makeCursorVisible() {
    if (firstPos > curPos) firstPos = curPos;
    firstPos = std::max(firstPos, curPos - size.x + 2);
}

int TInputLine::mouseDelta(TEvent& event) {
    TPoint mouse = makeLocal(event.mouse.where);
    if (mouse.x <= 0) return -1;
    if (mouse.x >= size.x - 1) return 1;
    return 0;
}

// Column 1 shows the character at firstPos. Columns further left count as column 1, and clicks
// beyond the text give its end.
int TInputLine::mousePos(TEvent& event) {
    TPoint mouse = makeLocal(event.mouse.where);
    int pos = std::max(mouse.x, 1) + firstPos - 1;
    return std::clamp(pos, 0, length());
}

void TInputLine::mouseDown(TEvent& event) {
    int delta = mouseDelta(event);
    if (canScroll(delta)) {
        // Held on an arrow: scroll one character per repeat.
        do {
            if (canScroll(delta)) {
                firstPos += delta;
                drawView();
            }
        } while (mouseEvent(event, evMouseAuto));
    } else if (event.mouse.doubleClick) {
        selectAll(True);
    } else {
        int anchor = mousePos(event);
        do {
            // Only repeat events scroll, so holding the button still at an edge keeps extending
            // the selection. The position is computed after the scroll to include the newly shown
            // character.
            if (event.what == evMouseAuto) {
                delta = mouseDelta(event);
                if (canScroll(delta)) firstPos += delta;
            }
            curPos = mousePos(event);
            selStart = std::min(anchor, curPos);
            selEnd = std::max(anchor, curPos);
            drawView();
        } while (mouseEvent(event, evMouseMove | evMouseAuto));
    }
    clearEvent(event);
}

// Changes the text or cursor first and settles the selection and scroll position afterwards. Keys
// it does not handle return early without being cleared, which lets the history button receive
// Down.
void TInputLine::editKey(TEvent& event) {
    ushort key = ctrlToArrow(event.keyDown.keyCode);
    bool movement = key == kbLeft || key == kbRight || key == kbHome || key == kbEnd;
    bool extend = movement && (event.keyDown.controlKeyState & kbShift) != 0;
    int anchor = curPos;
    // The end opposite the cursor stays fixed. With 2 to 5 selected and the cursor at 5,
    // Shift-Left keeps 2 and selects 2 to 4.
    if (extend && selStart < selEnd) anchor = curPos == selStart ? selEnd : selStart;

    int len = length();
    switch (key) {
        case kbLeft:
            if (curPos > 0) --curPos;
            break;
        case kbRight:
            if (curPos < len) ++curPos;
            break;
        case kbHome:
            curPos = 0;
            break;
        case kbEnd:
            curPos = len;
            break;
        case kbBack:
            if (selStart < selEnd) {
                deleteSelect();
            } else if (curPos > 0) {
                std::memmove(data + curPos - 1, data + curPos, len - curPos + 1);
                --curPos;
                // Keep the text left of the cursor in sight while deleting backwards.
                if (firstPos > 0) --firstPos;
            }
            break;
        case kbDel:
            // With nothing selected, the character at the cursor becomes a selection of one, so a
            // single deletion path serves both cases.
            if (selStart == selEnd && curPos < len) {
                selStart = curPos;
                selEnd = curPos + 1;
            }
            deleteSelect();
            break;
        case kbIns:
            // This state bit set means overwriting. Ins is also exempt from the selection reset
            // below, so switching modes keeps the selection.
            setState(sfCursorIns, (state & sfCursorIns) == 0);
            break;
        case kbCtrlY:
            data[0] = '\0';
            curPos = 0;
            break;
        default: {
            uchar c = event.keyDown.charScan.charCode;
            if (c < ' ') return;  // not ours: Tab, Enter, Esc, Alt and function keys
            deleteSelect();
            // Measured again because deleting the selection may have shortened the text.
            // Overwriting applies only before the end; at the end the character is appended. In a
            // full line it is dropped, though the key is still consumed.
            len = length();
            if ((state & sfCursorIns) != 0 && curPos < len) {
                data[curPos++] = static_cast<char>(c);  // overwrite
            } else if (len < maxLen) {
                std::memmove(data + curPos + 1, data + curPos, len - curPos + 1);
                data[curPos++] = static_cast<char>(c);
            }
            break;
        }
    }
    if (extend) {
        selStart = std::min(anchor, curPos);
        selEnd = std::max(anchor, curPos);
    } else if (key != kbIns) {
        selStart = selEnd = 0;
    }
    makeCursorVisible();
    drawView();
    clearEvent(event);
}

void TInputLine::handleEvent(TEvent& event) {
    // The base class runs first because a click may select the line there; ofFirstClick lets that
    // same click go on to place the cursor.
    TView::handleEvent(event);
    if ((state & sfSelected) == 0) return;
    if (event.what == evMouseDown)
        mouseDown(event);
    else if (event.what == evKeyDown)
        editKey(event);
}

TStreamable* TInputLine::build() {
    return new TInputLine(streamableInit);
}

// read depends on this order, with maxLen ahead of the text because it sizes the buffer.
void TInputLine::write(opstream& os) {
    TView::write(os);
    os << maxLen << curPos << firstPos << selStart << selEnd;
    os.writeString(data);
}

void* TInputLine::read(ipstream& is) {
    TView::read(is);
    is >> maxLen >> curPos >> firstPos >> selStart >> selEnd;
    // A damaged stream must not size the buffer or place the cursor outside it.
    if (is.fail() || maxLen < 0 || maxLen > 0xFFFE) maxLen = 0;
    // Deleting is valid for the null pointer of a newly streamed object as well as for an earlier
    // buffer. The limit of 0xFFFE above keeps maxLen + 1 within the ushort returned by dataSize.
    delete[] data;
    data = new char[maxLen + 1]();
    is.readString(data, maxLen + 1);
    int len = length();
    // Positions are limited by the text actually read, not by maxLen. selEnd comes last since its
    // lower bound is the corrected selStart: for 5 characters, a stored 7 to 3 becomes 5 to 5.
    curPos = std::clamp(curPos, 0, len);
    firstPos = std::clamp(firstPos, 0, len);
    selStart = std::clamp(selStart, 0, len);
    selEnd = std::clamp(selEnd, selStart, len);
    return this;
}

TStreamableClass RInputLine(TInputLine::name, TInputLine::build, __DELTA(TInputLine));
