/*
 * Shows a scrolling list in one or more columns, filled from top to bottom and then from left to
 * right. Keys, mouse positions and vertical scroll bar changes become item numbers in handleEvent;
 * focusItemNum clamps them and focusItem brings focused, topItem and the bar into step. draw works
 * from those fields and asks getText for each string. The base getText gives empty text, so a
 * derived class supplies the strings, and setRange tells the viewer how many there are.
 */
#include "tv/listviewer.h"

#include <algorithm>
#include <cstring>

#include "tv/palettes.h"
#include "tv/scrollbar.h"
#include "tv/view.h"

namespace {

// The text shown in an empty list.
const char kEmptyText[] = "<empty>";

}  // namespace

TListViewer::TListViewer(const TRect& bounds, ushort aNumCols, TScrollBar* aHScrollBar,
                         TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar), numCols(aNumCols) {
    options |= ofFirstClick | ofSelectable;
    eventMask |= evBroadcast;
    if (numCols < 1) numCols = 1;
    if (vScrollBar != nullptr) {
        // With one column a page is one row less than the view, so a row stays in sight as
        // context. With several, a page is the whole view and an arrow step is one column.
        if (numCols == 1)
            vScrollBar->setStep(size.y - 1, 1);
        else
            vScrollBar->setStep(size.y * numCols, size.y);
    }
    if (hScrollBar != nullptr) hScrollBar->setStep(size.x / numCols, 1);
}

void TListViewer::changeBounds(const TRect& bounds) {
    TView::changeBounds(bounds);
    if (hScrollBar != nullptr) hScrollBar->setStep(size.x / numCols, hScrollBar->arStep);
    if (vScrollBar != nullptr) vScrollBar->setStep(size.y, vScrollBar->arStep);
}

void TListViewer::draw() {
    bool active = (state & (sfSelected | sfActive)) == (sfSelected | sfActive);
    ushort normalColor = active ? getColor(1) : getColor(2);
    ushort focusedColor = getColor(3);
    ushort selectedColor = getColor(4);
    int indent = hScrollBar != nullptr ? hScrollBar->value : 0;
    // The extra cell pushes the last column's separator out of the view: at width 20 with one
    // column, colWidth is 21 and the separator lands at x 20, beyond the 20 cells written.
    int colWidth = size.x / numCols + 1;
    char text[256];
    TDrawBuffer b;
    for (int row = 0; row < size.y; ++row) {
        for (int col = 0; col < numCols; ++col) {
            // Items run down each column: with size.y 5 and topItem 10, row 2 of column 1 shows
            // item 17.
            int item = col * size.y + row + topItem;
            int curCol = col * colWidth;
            ushort color;
            if (active && focused == item && range > 0) {
                color = focusedColor;
                setCursor(curCol + 1, row);
            } else if (item < range && isSelected(item)) {
                color = selectedColor;
            } else {
                color = normalColor;
            }
            b.moveChar(curCol, ' ', color, colWidth);
            if (item < range) {
                getText(text, item, sizeof text - 1);
                int len = static_cast<int>(std::strlen(text));
                if (indent < len) {
                    char shown[256];
                    // The text may run over the separator cell and one cell beyond; the separator
                    // and the next column's fill are drawn later and cover it.
                    int n = std::min(len - indent, colWidth);
                    std::memcpy(shown, text + indent, n);
                    shown[n] = '\0';
                    b.moveStr(curCol + 1, shown, color);
                }
            } else if (row == 0 && col == 0) {
                b.moveStr(curCol + 1, kEmptyText, getColor(1));
            }
            b.moveChar(curCol + colWidth - 1, '\xB3', getColor(5), 1);
        }
        writeLine(0, row, size.x, 1, b);
    }
}

void TListViewer::focusItem(int item) {
    focused = item;
    if (vScrollBar != nullptr)
        vScrollBar->setValue(item);
    else
        drawView();
    // Scrolls just far enough to show the item. In one column of 5 rows with topItem 0, item 7
    // gives topItem 3 and sits on the bottom row. With several columns topItem moves by whole
    // columns: for two columns of 5 rows, item 12 gives 12 - 2 - 5 = 5, which puts it in the right
    // column.
    int perPage = size.y * numCols;
    if (item < topItem) {
        topItem = numCols == 1 ? item : item - item % rows();
    } else if (item >= topItem + perPage) {
        topItem = numCols == 1 ? item - size.y + 1 : item - item % rows() - size.y * (numCols - 1);
    }
}

void TListViewer::focusItemNum(int item) {
    // Callers may pass numbers outside the list, such as focused - 1 at the top. In an empty list
    // nothing is focused.
    if (item < 0)
        item = 0;
    else if (item >= range && range > 0)
        item = range - 1;
    if (range != 0) focusItem(item);
}

TPalette& TListViewer::getPalette() const {
    static TPalette palette(cpListViewer, sizeof(cpListViewer) - 1);
    return palette;
}

void TListViewer::getText(char* dest, int, int) {
    *dest = '\0';
}

Boolean TListViewer::isSelected(int item) {
    return item == focused;
}

int TListViewer::itemAt(TPoint local, int colWidth) const {
    // With size.y 5, colWidth 11 and topItem 10, a click at x 12, y 3 gives 3 + 5 + 10 = 18. The
    // result can lie past the end of the list; focusItemNum clamps it.
    return local.y + size.y * (local.x / colWidth) + topItem;
}

void TListViewer::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evMouseDown) {
        // The loop below ends on the release; whether this was a double click is the press's.
        bool doubleClick = event.mouse.doubleClick;
        int colWidth = size.x / numCols + 1;
        int oldItem = focused;
        int newItem = mouseInView(event.mouse.where)
                          ? itemAt(makeLocal(event.mouse.where), colWidth)
                          : oldItem;
        do {
            if (newItem != oldItem) {
                focusItemNum(newItem);
                // focusItem settles topItem only at its end, after any redraw it caused, so the
                // view is drawn again here.
                drawView();
            }
            oldItem = newItem;
            TPoint mouse = makeLocal(event.mouse.where);
            if (mouseInView(event.mouse.where)) {
                newItem = itemAt(mouse, colWidth);
            } else if (event.what == evMouseAuto) {
                // Held outside the list: each repeat scrolls one step towards the mouse.
                if (numCols == 1) {
                    if (mouse.y < 0)
                        newItem = focused - 1;
                    else if (mouse.y >= size.y)
                        newItem = focused + 1;
                } else {
                    if (mouse.x < 0)
                        newItem = focused - size.y;
                    else if (mouse.x >= size.x)
                        newItem = focused + size.y;
                    else if (mouse.y < 0)
                        newItem = focused - focused % rows();
                    else if (mouse.y >= size.y)
                        newItem = focused - focused % rows() + size.y - 1;
                }
            }
        } while (mouseEvent(event, evMouseMove | evMouseAuto));
        // The loop focuses an item one pass after finding it, so the last one found is still to be
        // applied.
        focusItemNum(newItem);
        drawView();
        // The test against range keeps a double click in an empty list from selecting anything.
        if (doubleClick && range > focused) selectItem(focused);
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        int newItem;
        if (event.keyDown.charScan.charCode == ' ' && focused < range) {
            selectItem(focused);
            newItem = focused;
        } else {
            switch (ctrlToArrow(event.keyDown.keyCode)) {
                case kbUp:
                    newItem = focused - 1;
                    break;
                case kbDown:
                    newItem = focused + 1;
                    break;
                case kbRight:
                    // Returning without clearing the event leaves the key free for another view,
                    // such as a horizontal scroll bar.
                    if (numCols == 1) return;
                    newItem = focused + size.y;
                    break;
                case kbLeft:
                    if (numCols == 1) return;
                    newItem = focused - size.y;
                    break;
                case kbPgDn:
                    newItem = focused + size.y * numCols;
                    break;
                case kbPgUp:
                    newItem = focused - size.y * numCols;
                    break;
                case kbHome:
                    // Home and End stay within the visible page; Ctrl-PgUp and Ctrl-PgDn go to the
                    // ends of the list.
                    newItem = topItem;
                    break;
                case kbEnd:
                    newItem = topItem + size.y * numCols - 1;
                    break;
                case kbCtrlPgDn:
                    newItem = range - 1;
                    break;
                case kbCtrlPgUp:
                    newItem = 0;
                    break;
                default:
                    return;
            }
        }
        focusItemNum(newItem);
        drawView();
        clearEvent(event);
    } else if (event.what == evBroadcast && (options & ofSelectable) != 0) {
        void* source = event.message.infoPtr;
        if (event.message.command == cmScrollBarClicked &&
            (source == hScrollBar || source == vScrollBar)) {
            focus();
        } else if (event.message.command == cmScrollBarChanged) {
            // The null test matters because a broadcast with a null infoPtr would otherwise match
            // a missing bar.
            if (source == vScrollBar && vScrollBar != nullptr) {
                focusItemNum(vScrollBar->value);
                drawView();
            } else if (source == hScrollBar && hScrollBar != nullptr) {
                // The focus stays put; draw reads the bar's value as the text indent.
                drawView();
            }
        }
    }
}

void TListViewer::selectItem(int) {
    // The list passes itself as infoPtr, so a receiver can tell which list was used and read its
    // focused item.
    message(owner, evBroadcast, cmListItemSelected, this);
}

void TListViewer::setRange(int aRange) {
    range = std::max(aRange, 0);
    if (focused >= range) focused = range > 0 ? range - 1 : 0;
    // A shorter list is shown from a place that fills the view, with the focus still in sight.
    int perPage = size.y * numCols;
    int lastTop = std::max(0, range - perPage);
    // Rounds up to a column start: two columns of 5 rows and range 12 give lastTop 2, raised to 5.
    // The outer remainder keeps an exact multiple unchanged.
    if (numCols > 1 && size.y > 0) lastTop += (size.y - lastTop % size.y) % size.y;
    topItem = std::min(topItem, lastTop);
    if (topItem > focused) topItem = numCols == 1 ? focused : focused - focused % rows();
    // focused and topItem are settled first, since a change broadcast from the bar leads back into
    // focusItemNum.
    if (vScrollBar != nullptr)
        vScrollBar->setParams(focused, 0, range - 1, vScrollBar->pgStep, vScrollBar->arStep);
    else
        drawView();
}

void TListViewer::setState(ushort aState, Boolean enable) {
    TView::setState(aState, enable);
    if ((aState & (sfSelected | sfActive | sfVisible)) != 0) {
        // The bars follow the active and visible states alone, so they stay shown when another
        // view in the active window is selected.
        bool show = getState(sfActive) && getState(sfVisible);
        for (TScrollBar* bar : {hScrollBar, vScrollBar}) {
            if (bar == nullptr) continue;
            if (show)
                bar->show();
            else
                bar->hide();
        }
        drawView();
    }
}

void TListViewer::shutDown() {
    // The bars are separate views that the list only points to, so it drops the pointers without
    // destroying them.
    hScrollBar = nullptr;
    vScrollBar = nullptr;
    TView::shutDown();
}

const char* const TListViewer::name = "TListViewer";

TListViewer::TListViewer(StreamableInit)
    : TView(streamableInit), hScrollBar(nullptr), vScrollBar(nullptr), numCols(1) {}

TStreamable* TListViewer::build() {
    return new TListViewer(streamableInit);
}

void TListViewer::write(opstream& os) {
    TView::write(os);
    os.writePeerViewPtr(hScrollBar);
    os.writePeerViewPtr(vScrollBar);
    os << numCols << topItem << focused << range;
}

void* TListViewer::read(ipstream& is) {
    TView::read(is);
    is.readPeerViewPtr(reinterpret_cast<TView**>(&hScrollBar));
    is.readPeerViewPtr(reinterpret_cast<TView**>(&vScrollBar));
    is >> numCols >> topItem >> focused >> range;
    // The order matters: range bounds focused, and focused bounds topItem. numCols must be at
    // least 1 because it is a divisor.
    numCols = std::max(numCols, 1);
    range = std::max(range, 0);
    focused = std::clamp(focused, 0, std::max(range - 1, 0));
    topItem = std::clamp(topItem, 0, focused);
    return this;
}

// Registers the class by name, so that a stream can create an instance through build before read
// fills it.
TStreamableClass RListViewer(TListViewer::name, TListViewer::build, __DELTA(TListViewer));
