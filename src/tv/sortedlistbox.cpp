/*
 * Adds search by typing to a list box. Each typed character extends a candidate prefix, which is
 * looked up in the sorted collection and kept in searchText only if the item found begins with it.
 * The prefix is dropped when the focused item changes by other means, when the focus is released
 * or when a new list arrives.
 */
#include "tv/sortedlistbox.h"

#include "text/cp866.h"
#include "tv/collection.h"

namespace {

// Whether `text` begins with `prefix`, letters compared without regard to case.
bool startsWithFolded(const char* text, const std::string& prefix) {
    for (char p : prefix) {
        // The casts matter where char is signed: CP866 letters lie above 127.
        if (*text == '\0' ||
            cp866ToUpper(static_cast<uint8_t>(*text)) != cp866ToUpper(static_cast<uint8_t>(p)))
            return false;
        ++text;
    }
    return true;
}

}  // namespace

const char* const TSortedListBox::name = "TSortedListBox";

TSortedListBox::TSortedListBox(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar)
    : TListBox(bounds, aNumCols, aScrollBar) {
    showCursor();
    setCursor(1, 0);
}

TSortedListBox::TSortedListBox(StreamableInit) : TListBox(streamableInit) {}

// Null when there is no list or it is not sorted; searchKey then leaves the key alone.
TSortedCollection* TSortedListBox::list() {
    return dynamic_cast<TSortedCollection*>(items);
}

void* TSortedListBox::getKey(const char* s) {
    return const_cast<char*>(s);
}

void TSortedListBox::newList(TCollection* aList) {
    TListBox::newList(aList);
    searchText.clear();
}

void TSortedListBox::handleEvent(TEvent& event) {
    int oldFocused = focused;
    TListBox::handleEvent(event);
    // Checked before searchKey runs, so the search's own move of the focus does not clear the
    // prefix.
    if (oldFocused != focused ||
        (event.what == evBroadcast && event.message.command == cmReleasedFocus))
        searchText.clear();
    if (event.what == evKeyDown && event.keyDown.charScan.charCode != 0) searchKey(event);
}

void TSortedListBox::searchKey(TEvent& event) {
    TSortedCollection* sorted = list();
    if (sorted == nullptr) return;
    const std::string before = searchText;
    std::string text = searchText;
    if (event.keyDown.keyCode == kbBack) {
        if (text.empty()) return;
        text.pop_back();
    } else {
        uchar c = event.keyDown.charScan.charCode;
        if (c < ' ') return;
        if (text.empty()) shiftState = event.keyDown.controlKeyState;
        text += static_cast<char>(c);
    }
    ccIndex found = 0;
    // The search gives the place where the key is or would be inserted, which can be past the last
    // item. With "alpha" and "beta", "b" finds 1 and is kept; "bx" gives 2, equal to range, so
    // searchText stays "b".
    sorted->search(getKey(text.c_str()), found);
    char shown[256];
    if (text.empty()) {
        searchText.clear();
    } else if (found < range) {
        getText(shown, found, sizeof shown - 1);
        if (startsWithFolded(shown, text)) {
            searchText = text;
            if (found != focused) focusItem(found);
            drawView();
        }
    }
    // The cursor stands after the matched part of the focused item's text.
    int rowsPerColumn = size.y > 0 ? size.y : 1;
    int shownAt = focused - topItem;
    // The division must come before the multiplication, as it yields the column number. With width
    // 41, 2 columns, 10 rows, item 12 from the top and 3 matched characters, x is 3 + 1 + 1 * 21 =
    // 25 and y is 2.
    setCursor(
        static_cast<int>(searchText.size()) + 1 + shownAt / rowsPerColumn * (size.x / numCols + 1),
        shownAt % rowsPerColumn);
    // Letters belong to the search even when nothing matches; other characters that found
    // nothing go on to the dialog.
    uchar c = event.keyDown.charScan.charCode;
    if (searchText != before || cp866ToUpper(c) != cp866ToLower(c) ||
        event.keyDown.keyCode == kbBack)
        clearEvent(event);
}

void* TSortedListBox::read(ipstream& is) {
    TListBox::read(is);
    // The search state is not part of the stream, so a loaded box starts with none.
    searchText.clear();
    shiftState = 0;
    return this;
}

TStreamable* TSortedListBox::build() {
    return new TSortedListBox(streamableInit);
}

TStreamableClass RSortedListBox(TSortedListBox::name, TSortedListBox::build,
                                __DELTA(TSortedListBox));
