// The history lists of input lines: one store of recent strings shared by all lists, each string
// tagged with the id of its list. Like Turbo Vision's history block it has a fixed budget of
// bytes (`historySize`; every string costs its length plus 3); when a new string does not fit,
// the oldest strings of any list give way. Within a list index 0 is the oldest string and the
// last index the newest; adding a string that the list holds already moves it to the end.
#pragma once

// The budget of the store in bytes, read at every historyAdd.
extern unsigned short historySize;

void initHistory();
void doneHistory();
void clearHistory();

// Adds a copy of a NUL-terminated string to list id; an empty string is not recorded, nor one
// longer than the whole budget.
void historyAdd(unsigned char id, const char* str);
// The index-th string of list id, or nullptr past its end. The pointer stays valid until the
// store changes.
const char* historyStr(unsigned char id, int index);
int historyCount(unsigned char id);
