/*
 * Stores bare pointers in one array whose first count slots are in use and whose limit is the room
 * allocated. Insertion and removal shift the tail so the used slots stay contiguous, and setLimit
 * replaces the array when its size changes. The remove calls only forget a pointer, while the free
 * calls also pass it to freeItem. The sorted collection overrides indexOf and insert on top of
 * search, so the inherited remove and free locate items by key.
 */
#include "tv/nscollection.h"

#include <cstring>

TNSCollection::TNSCollection(ccIndex aLimit, ccIndex aDelta) : delta(aDelta) {
    setLimit(aLimit);
}

TNSCollection::TNSCollection() = default;

TNSCollection::~TNSCollection() {
    delete[] items;
}

void TNSCollection::shutDown() {
    if (shouldDelete)
        freeAll();
    else
        removeAll();
    // The count is 0 by now, so this releases the slot array as well.
    setLimit(0);
    TObject::shutDown();
}

void* TNSCollection::at(ccIndex index) const {
    return index >= 0 && index < count ? items[index] : nullptr;
}

ccIndex TNSCollection::indexOf(void* item) {
    for (ccIndex i = 0; i < count; ++i)
        if (items[i] == item) return i;
    return ccNotFound;
}

ccIndex TNSCollection::insert(void* item) {
    ccIndex at = count;
    atInsert(at, item);
    return at;
}

void TNSCollection::atInsert(ccIndex index, void* item) {
    if (index < 0 || index > count) return;
    if (count == limit) {
        // A collection made with no growth still takes the item rather than overrun its slots.
        ccIndex grow = delta > 0 ? delta : (count > 0 ? count : 1);
        // With delta 0 the room doubles as it fills: 1, 2, 4, 8 slots.
        setLimit(count + grow);
        if (count == limit) return;  // at maxCollectionSize
    }
    std::memmove(&items[index + 1], &items[index], sizeof(void*) * (count - index));
    items[index] = item;
    ++count;
}

// Replaces the pointer without freeing the old one or checking order; in a sorted collection the
// caller must keep the order, since search relies on it.
void TNSCollection::atPut(ccIndex index, void* item) {
    if (index >= 0 && index < count) items[index] = item;
}

void TNSCollection::atRemove(ccIndex index) {
    if (index < 0 || index >= count) return;
    --count;
    std::memmove(&items[index], &items[index + 1], sizeof(void*) * (count - index));
}

void TNSCollection::remove(void* item) {
    // An item that is not found gives ccNotFound, -1, which atRemove ignores.
    atRemove(indexOf(item));
}

void TNSCollection::removeAll() {
    count = 0;
}

void TNSCollection::atFree(ccIndex index) {
    if (index < 0 || index >= count) return;
    void* item = items[index];
    atRemove(index);
    freeItem(item);
}

void TNSCollection::free(void* item) {
    ccIndex index = indexOf(item);
    if (index != ccNotFound) atFree(index);
}

void TNSCollection::freeAll() {
    for (ccIndex i = 0; i < count; ++i) freeItem(items[i]);
    count = 0;
}

void* TNSCollection::firstThat(ccTestFunc test, void* arg) const {
    for (ccIndex i = 0; i < count; ++i)
        if (test(items[i], arg)) return items[i];
    return nullptr;
}

void* TNSCollection::lastThat(ccTestFunc test, void* arg) const {
    for (ccIndex i = count; i-- > 0;)
        if (test(items[i], arg)) return items[i];
    return nullptr;
}

void TNSCollection::forEach(ccAppFunc action, void* arg) const {
    for (ccIndex i = 0; i < count; ++i) action(items[i], arg);
}

void TNSCollection::pack() {
    ccIndex kept = 0;
    for (ccIndex i = 0; i < count; ++i)
        if (items[i] != nullptr) items[kept++] = items[i];
    count = kept;
}

void TNSCollection::setLimit(ccIndex aLimit) {
    if (aLimit < count) aLimit = count;
    if (aLimit > maxCollectionSize) aLimit = maxCollectionSize;
    if (aLimit == limit) return;
    void** resized = aLimit > 0 ? new void*[aLimit] : nullptr;
    if (count > 0) std::memcpy(resized, items, sizeof(void*) * count);
    delete[] items;
    items = resized;
    limit = aLimit;
}

void TNSCollection::freeItem(void* item) {
    delete[] static_cast<char*>(item);
}

TNSSortedCollection::TNSSortedCollection(ccIndex aLimit, ccIndex aDelta)
    : TNSCollection(aLimit, aDelta) {
    // TNSCollection is a virtual base: a class further down may have built it with its default
    // constructor, so the sizes are set here as well.
    delta = aDelta;
    setLimit(aLimit);
}

TNSSortedCollection::TNSSortedCollection() = default;

// With duplicates, search gives the first item of equal key, and the scan from there compares
// pointers to find this very one.
ccIndex TNSSortedCollection::indexOf(void* item) {
    ccIndex i;
    if (!search(keyOf(item), i)) return ccNotFound;
    if (!duplicates) return i;
    while (i < count && items[i] != item) ++i;
    return i < count ? i : ccNotFound;
}

ccIndex TNSSortedCollection::insert(void* item) {
    ccIndex i;
    if (!search(keyOf(item), i) || duplicates) atInsert(i, item);
    return i;
}

void* TNSSortedCollection::keyOf(void* item) {
    return item;
}

// A match does not stop the search but moves high below it, so low ends on the first equal item.
// For keys 1 3 3 5, looking for 3 gives true and index 1; looking for 4 gives false and index 3,
// where it would be inserted. An empty collection gives false and 0.
bool TNSSortedCollection::search(void* key, ccIndex& index) {
    ccIndex low = 0, high = count - 1;
    bool found = false;
    while (low <= high) {
        ccIndex mid = low + (high - low) / 2;
        int c = compare(keyOf(items[mid]), key);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) found = true;
        }
    }
    index = low;
    return found;
}
