/*
 * Destroys objects by calling shutDown while the derived part still exists, then deleting; also
 * duplicates strings.
 */
#include "tv/object.h"

#include <cstring>

void TObject::destroy(TObject* o) {
    if (o == nullptr) return;
    o->shutDown();
    delete o;
}

char* newStr(const char* s) {
    if (s == nullptr) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* copy = new char[n];
    std::memcpy(copy, s, n);
    return copy;
}
