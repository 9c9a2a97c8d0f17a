/*
 * Shows a directory's sorted entries in two columns and reports what the user does with them.
 * readDirectory fills a new collection and hands it to the list box; focusing or selecting an
 * entry then broadcasts its record to the owner, where the other controls pick it up.
 */
#include "tv/filelist.h"

#include <cstdio>
#include <cstring>

#include "text/cp866.h"
#include "tv/view.h"

const char* const TFileList::name = "TFileList";

TFileList::TFileList(const TRect& bounds, TScrollBar* aScrollBar)
    : TSortedListBox(bounds, 2, aScrollBar) {}

TFileList::~TFileList() {
    destroy(items);
    items = nullptr;
}

TFileCollection* TFileList::list() {
    return dynamic_cast<TFileCollection*>(items);
}

void TFileList::focusItem(int item) {
    TSortedListBox::focusItem(item);
    if (list() != nullptr && list()->at(item) != nullptr)
        message(owner, evBroadcast, cmFileFocused, list()->at(item));
}

// Selecting only announces the entry; the dialog turns the broadcast into cmOK.
void TFileList::selectItem(int item) {
    if (list() != nullptr && list()->at(item) != nullptr)
        message(owner, evBroadcast, cmFileDoubleClicked, list()->at(item));
}

void TFileList::getText(char* dest, int item, int maxLen) {
    const TSearchRec* rec = list() != nullptr ? list()->at(item) : nullptr;
    if (rec == nullptr || maxLen <= 0) {
        *dest = '\0';
        return;
    }
    std::string shown = toCp866(rec->name);
    if ((rec->attr & FA_DIREC) != 0) shown += '/';
    // dest must have room for maxLen characters and the NUL.
    std::snprintf(dest, static_cast<size_t>(maxLen) + 1, "%s", shown.c_str());
}

// Builds the record that a typed prefix is searched with. Directories sort after files, so Shift
// or a leading '.' marks the key as a directory to search in that group. The result points to a
// member and is overwritten by the next call.
void* TFileList::getKey(const char* s) {
    searchKeyRec = TSearchRec();
    searchKeyRec.attr = ((shiftState & kbShift) != 0 || *s == '.') ? FA_DIREC : 0;
    std::snprintf(searchKeyRec.name, sizeof searchKeyRec.name, "%s", cp866ToUtf8(s).c_str());
    return &searchKeyRec;
}

void TFileList::readDirectory(const std::string& dir, const char* wildCard) {
    TFileCollection* found = new TFileCollection(5, 5);
    // A directory holds each name once, so every record finds its own place.
    for (const TSearchRec& rec : scanDirectory(dir, wildCard)) found->insert(new TSearchRec(rec));
    newList(found);
    if (found->getCount() > 0) {
        message(owner, evBroadcast, cmFileFocused, found->at(0));
    } else {
        // An empty listing still broadcasts a blank record, so the name line and the pane drop the
        // previous entry.
        static TSearchRec noFile;
        message(owner, evBroadcast, cmFileFocused, &noFile);
    }
}

TStreamable* TFileList::build() {
    return new TFileList(streamableInit);
}

TStreamableClass RFileList(TFileList::name, TFileList::build, __DELTA(TFileList));
