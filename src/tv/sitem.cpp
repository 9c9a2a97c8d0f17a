/*
 * Copies an item's text and frees that copy; the destructor leaves next alone.
 */
#include "tv/sitem.h"

#include "tv/object.h"

TSItem::TSItem(const char* aValue, TSItem* aNext) : value(newStr(aValue)), next(aNext) {}

TSItem::~TSItem() {
    delete[] value;
}
