/*
 * Keeps a list of labelled items, lays them out column by column and turns clicks and keys into
 * selection and presses. handleEvent() finds the item through findSel(), arrowTarget() or the hot
 * letters, stores it in sel and calls the virtual movedTo() and press(), where subclasses change
 * value. Drawing then asks multiMark(), which by default asks mark(), for the state to show.
 * enableMask governs both colors and input, and item numbers index the strings as well as its
 * bits.
 */
#include "tv/cluster.h"

#include <algorithm>
#include <cstring>

#include "tv/collection.h"
#include "tv/drawbuffer.h"
#include "tv/palettes.h"
#include "tv/sitem.h"
#include "tv/view.h"

TCluster::TCluster(const TRect& bounds, TSItem* aStrings) : TView(bounds) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    int n = 0;
    for (TSItem* p = aStrings; p != nullptr; p = p->next) ++n;
    strings = new TStringCollection(n, 0);
    while (aStrings != nullptr) {
        TSItem* p = aStrings;
        // Inserting by position keeps the order of the chain although the collection is a sorted
        // kind; item numbers, and with them the mask bits, depend on that order.
        strings->atInsert(strings->getCount(), newStr(p->value));
        aStrings = p->next;
        delete p;
    }
    setCursor(2, 0);
    showCursor();
}

TCluster::~TCluster() {
    destroy(strings);
}

ushort TCluster::dataSize() {
    return sizeof value;
}

void TCluster::getData(void* rec) {
    std::memcpy(rec, &value, sizeof value);
}

void TCluster::setData(void* rec) {
    std::memcpy(&value, rec, sizeof value);
    drawView();
}

// Gives each item its own context counted from helpCtx: with helpCtx 1000 and sel 2 the result is
// 1002.
ushort TCluster::getHelpCtx() {
    return helpCtx == hcNoContext ? hcNoContext : static_cast<ushort>(helpCtx + sel);
}

TPalette& TCluster::getPalette() const {
    static TPalette palette(cpCluster, sizeof(cpCluster) - 1);
    return palette;
}

void TCluster::setState(ushort aState, Boolean enable) {
    TView::setState(aState, enable);
    if ((aState & (sfSelected | sfFocused)) != 0) drawView();
}

void TCluster::drawBox(const char* icon, char marker) {
    char markers[3] = {' ', marker, '\0'};
    drawMultiBox(icon, markers);
}

void TCluster::drawMultiBox(const char* icon, const char* marker) {
    ushort cNorm = getColor(0x0301);
    ushort cSel = getColor(0x0402);
    ushort cDis = getColor(0x0505);
    int count = strings->getCount();
    TDrawBuffer b;
    for (int row = 0; row < size.y; ++row) {
        b.moveChar(0, ' ', static_cast<uchar>(cNorm), size.x);
        // Visits the items that share this row: with a height of 3, row 1 shows items 1, 4, 7 and
        // so on.
        for (int item = row; item < count; item += size.y) {
            int col = column(item);
            const char* text = static_cast<const char*>(strings->at(item));
            if (col >= size.x || col + cstrlen(text) + 5 >= maxViewWidth) continue;
            ushort color = !buttonState(item)                          ? cDis
                           : (item == sel && (state & sfFocused) != 0) ? cSel
                                                                       : cNorm;
            b.moveChar(col, ' ', static_cast<uchar>(color), size.x - col);
            b.moveCStr(col, icon, color);
            b.putChar(col + 2, static_cast<uchar>(marker[multiMark(item)]));
            b.moveCStr(col + 5, text, color);
        }
        writeBuf(0, row, size.x, 1, b);
    }
    setCursor(column(sel) + 2, row(sel));
}

Boolean TCluster::mark(int) {
    return False;
}

uchar TCluster::multiMark(int item) {
    return mark(item) ? 1 : 0;
}

void TCluster::press(int) {}

void TCluster::movedTo(int) {}

void TCluster::setButtonState(ulong aMask, Boolean enable) {
    if (enable)
        enableMask |= aMask;
    else
        enableMask &= ~aMask;
    int n = strings->getCount();
    // Shifting by 32 would be undefined where ulong has 32 bits, so longer lists keep their
    // options. With 3 items `all` is 7; if none of those bits is enabled the cluster stops being
    // selectable and handleEvent() ignores its input.
    if (n < 32) {
        ulong all = (1ul << n) - 1;
        if ((enableMask & all) != 0)
            options |= ofSelectable;
        else
            options &= ~ofSelectable;
    }
    drawView();
}

Boolean TCluster::buttonState(int item) {
    return item >= 0 && item < 32 && (enableMask & (1ul << item)) != 0;
}

// Adds up the widest text of each earlier column plus 6 cells, 5 for the icon and 1 as a gap; col
// starts at -6 to cancel the first addition. With 2 rows and text lengths 3, 5 and 4, item 2
// starts at 5 + 6 = 11. Item numbers past the end still advance by at least 6, which lets the loop
// in findSel() finish.
int TCluster::column(int item) {
    if (item < rows()) return 0;
    int width = 0, col = -6;
    int count = strings->getCount();
    for (int i = 0; i <= item; ++i) {
        if (i % rows() == 0) {
            col += width + 6;
            width = 0;
        }
        if (i < count) width = std::max(width, cstrlen(static_cast<const char*>(strings->at(i))));
    }
    return col;
}

int TCluster::row(int item) {
    return item % rows();
}

int TCluster::findSel(TPoint p) {
    if (!getExtent().contains(p)) return -1;
    int first = 0;
    while (p.x >= column(first + rows())) first += rows();
    int item = first + p.y;
    return item < strings->getCount() ? item : -1;
}

int TCluster::arrowTarget(int s, ushort key) {
    int count = strings->getCount();
    switch (key) {
        case kbUp:
            return s > 0 ? s - 1 : count - 1;
        case kbDown:
            return s + 1 < count ? s + 1 : 0;
        case kbRight:
            // The same row of the next column; after the last column the next row of the first.
            s += rows();
            // With 5 items in 2 rows, Right from item 4 gives 6, past the end, and so item 7 % 2 =
            // 1.
            if (s >= count) {
                s = (s + 1) % rows();
                if (s >= count) s = 0;
            }
            return s;
        case kbLeft:
            if (s == 0) return count - 1;
            s -= rows();
            if (s < 0) {
                // Goes to the row above in the last column. With 4 items in 3 rows, Left from item
                // 2 gives -1, then 6 - 1 - 1 = 4, which is cut to the last item, 3.
                s = ((count + rows() - 1) / rows()) * rows() + s - 1;
                if (s >= count) s = count - 1;
            }
            return s;
        default:
            return s;
    }
}

void TCluster::moveSel(int tried, int item) {
    // A larger count means the search went round without success: with 3 disabled items tried ends
    // at 4 and sel stays. movedTo() runs before drawing so that a value it changes is shown.
    if (tried <= strings->getCount()) {
        sel = item;
        movedTo(sel);
        drawView();
    }
}

void TCluster::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if ((options & ofSelectable) == 0) return;
    int count = strings->getCount();
    if (event.what == evMouseDown) {
        int item = findSel(makeLocal(event.mouse.where));
        if (item != -1 && buttonState(item)) sel = item;
        drawView();
        // The item is pressed when the button comes up over it.
        do {
            if (findSel(makeLocal(event.mouse.where)) == sel)
                showCursor();
            else
                hideCursor();
        } while (mouseEvent(event, evMouseMove));
        showCursor();
        // The event now holds the place of release. A click on a disabled item left sel alone, so
        // releasing there presses nothing.
        if (findSel(makeLocal(event.mouse.where)) == sel && buttonState(sel)) {
            press(sel);
            drawView();
        }
        clearEvent(event);
        return;
    }
    if (event.what != evKeyDown || count == 0) return;

    ushort key = ctrlToArrow(event.keyDown.keyCode);
    bool arrow = key == kbUp || key == kbDown || key == kbLeft || key == kbRight;
    if (arrow && (state & sfFocused) != 0) {
        // Step over disabled items, but go round at most once.
        int s = sel;
        int tried = 0;
        do {
            ++tried;
            s = arrowTarget(s, key);
        } while (!buttonState(s) && tried <= count);
        moveSel(tried, s);
        clearEvent(event);
        return;
    }

    bool plainLetters =
        (state & sfFocused) != 0 || (owner != nullptr && owner->phase == TGroup::phPostProcess);
    for (int i = 0; i < count; ++i) {
        char hot = hotKey(static_cast<const char*>(strings->at(i)));
        if (hot == 0 ||
            !isHotKey(hot, event.keyDown.keyCode, event.keyDown.charScan.charCode, plainLetters))
            continue;
        // The first item with the letter ends the search. If it is disabled, the key stays
        // uncleared for other views; if focus() is refused, the key is used up but nothing is
        // pressed.
        if (buttonState(i)) {
            if (focus()) {
                sel = i;
                movedTo(sel);
                press(sel);
                drawView();
            }
            clearEvent(event);
        }
        return;
    }
    if (event.keyDown.charScan.charCode == ' ' && (state & sfFocused) != 0 && buttonState(sel)) {
        press(sel);
        drawView();
        clearEvent(event);
    }
}

const char* const TCluster::name = "TCluster";

TCluster::TCluster(StreamableInit) : TView(streamableInit), strings(nullptr) {}

TStreamable* TCluster::build() {
    return new TCluster(streamableInit);
}

void TCluster::write(opstream& os) {
    TView::write(os);
    os << value << sel << enableMask;
    os << static_cast<const TStreamable*>(strings);
}

void* TCluster::read(ipstream& is) {
    TView::read(is);
    ulong mask = 0;
    is >> value >> sel >> mask;
    enableMask = mask;
    is >> strings;
    // A cluster always holds a collection, if an empty one.
    if (strings == nullptr) strings = new TStringCollection(0, 0);
    // Keeps sel within the loaded strings, or at 0 when there are none.
    sel = std::clamp(sel, 0, std::max(strings->getCount() - 1, 0));
    // Changes no mask bit, but brings ofSelectable in line with the loaded mask and strings.
    setButtonState(0, True);
    return this;
}

TStreamableClass RCluster(TCluster::name, TCluster::build, __DELTA(TCluster));
