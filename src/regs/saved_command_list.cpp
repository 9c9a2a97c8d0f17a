/*
 * Shows the collection's descriptions in a list viewer without owning or copying them. Whoever
 * changes the collection must also set the range.
 */
#include "regs/saved_command_list.h"

#include <cstdio>

#include "regs/saved_command.h"

TSavedCommandList::TSavedCommandList(const TRect& bounds, TScrollBar* horizontal,
                                     TScrollBar* vertical, TSavedCommandCollection& commandSet)
    : TListViewer(bounds, 1, horizontal, vertical), commands(commandSet) {
    setRange(0);
}

void TSavedCommandList::getText(char* dest, int item, int maxLen) {
    // A negative length would turn into a huge size_t below.
    if (maxLen <= 0) return;
    const TSavedCommand* entry = commands.command(item);
    // The length includes the terminator: with maxLen 5, "Reset" becomes " Res".
    std::snprintf(dest, static_cast<size_t>(maxLen), " %s",
                  entry != nullptr ? entry->values().description.c_str() : "");
}

int TSavedCommandList::focusedEntry() const {
    // Range and count are updated separately, so the focus is checked against both.
    if (range <= 0 || focused < 0 || focused >= range || focused >= commands.getCount()) {
        return -1;
    }
    return focused;
}
