/*
 * Supplies a list viewer with strings from a collection and passes that collection and the focused
 * index in and out as one record. A new list goes through newList, which sets range from the
 * count, and the inherited drawing asks getText only for indexes below range. After items are
 * added or removed, the range has to be set again.
 */
#include "tv/listbox.h"

#include <cstring>

#include "tv/collection.h"

const char* const TListBox::name = "TListBox";

TListBox::TListBox(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar)
    : TListViewer(bounds, aNumCols, nullptr, aScrollBar) {
    setRange(0);
}

TListBox::TListBox(StreamableInit) : TListViewer(streamableInit) {}

ushort TListBox::dataSize() {
    return sizeof(TListBoxRec);
}

void TListBox::getData(void* rec) {
    TListBoxRec r{items, static_cast<ushort>(focused)};
    std::memcpy(rec, &r, sizeof r);
}

void TListBox::setData(void* rec) {
    TListBoxRec r;
    std::memcpy(&r, rec, sizeof r);
    newList(r.items);
    // Must follow newList, which moves the focus to item 0 when the list has items.
    focusItemNum(r.selection);
    drawView();
}

void TListBox::getText(char* dest, int item, int maxLen) {
    const char* text = items != nullptr ? static_cast<const char*>(items->at(item)) : nullptr;
    if (text == nullptr || maxLen <= 0) {
        *dest = '\0';
        return;
    }
    std::strncpy(dest, text, maxLen);
    // strncpy adds no terminator when the text fills all maxLen characters.
    dest[maxLen] = '\0';
}

void TListBox::newList(TCollection* aList) {
    // Passing the collection already held keeps it alive and just takes over its current count.
    if (items != aList) destroy(items);
    items = aList;
    setRange(aList != nullptr ? aList->getCount() : 0);
    if (range > 0) focusItem(0);
    drawView();
}

TStreamable* TListBox::build() {
    return new TListBox(streamableInit);
}

void TListBox::write(opstream& os) {
    TListViewer::write(os);
    os << static_cast<const TStreamable*>(items);
}

void* TListBox::read(ipstream& is) {
    TListViewer::read(is);
    is >> items;
    int count = items != nullptr ? items->getCount() : 0;
    // A stored range above the count would make draw ask for items past the end.
    if (range > count) range = count;
    return this;
}

TStreamableClass RListBox(TListBox::name, TListBox::build, __DELTA(TListBox));
