// Turbo Vision's collections of pointers: TNSCollection keeps items in insertion order and grows
// by `delta` slots; TNSSortedCollection keeps them ordered by `compare` and finds them by binary
// search. Neither can be streamed (TCollection and TSortedCollection in collection.h can).
//
// Ownership as in Turbo Vision: `free`, `atFree` and `freeAll` release items through the virtual
// `freeItem`, and so does `TObject::destroy` (through shutDown) when shouldDelete is set; the
// destructor itself releases only the slot array. The plain freeItem deletes a `new char[]`
// string; collections of other things override it.
//
// An index outside the collection is harmless: `at` gives nullptr and the changing operations do
// nothing (Turbo Vision ended the program instead).
#pragma once

#include <climits>

#include "tv/object.h"

using ccIndex = int;
using ccTestFunc = bool (*)(void* item, void* arg);
using ccAppFunc = void (*)(void* item, void* arg);

constexpr ccIndex ccNotFound = -1;
constexpr ccIndex maxCollectionSize = INT_MAX / static_cast<int>(sizeof(void*));

class TNSCollection : public TObject {
  public:
    TNSCollection(ccIndex aLimit, ccIndex aDelta);
    ~TNSCollection() override;
    TNSCollection(const TNSCollection&) = delete;
    TNSCollection& operator=(const TNSCollection&) = delete;

    void shutDown() override;

    ccIndex getCount() const { return count; }
    void* at(ccIndex index) const;
    virtual ccIndex indexOf(void* item);

    virtual ccIndex insert(void* item);
    void atInsert(ccIndex index, void* item);
    void atPut(ccIndex index, void* item);

    void atRemove(ccIndex index);
    void remove(void* item);
    void removeAll();

    void atFree(ccIndex index);
    void free(void* item);
    void freeAll();

    void* firstThat(ccTestFunc test, void* arg) const;
    void* lastThat(ccTestFunc test, void* arg) const;
    void forEach(ccAppFunc action, void* arg) const;

    // Drops the null items.
    void pack();
    // Resizes the slot array; never below the count.
    virtual void setLimit(ccIndex aLimit);

    bool shouldDelete = true;

  protected:
    TNSCollection();

    void** items = nullptr;
    ccIndex count = 0;
    ccIndex limit = 0;
    ccIndex delta = 0;

    virtual void freeItem(void* item);
};

class TNSSortedCollection : public virtual TNSCollection {
  public:
    TNSSortedCollection(ccIndex aLimit, ccIndex aDelta);

    // The place of the item with the item's key; with duplicates the place of this very item.
    ccIndex indexOf(void* item) override;
    // Puts the item at its sorted place and gives that index. Without duplicates an item whose
    // key is there already is not inserted (the caller keeps it) and the index is the holder's.
    ccIndex insert(void* item) override;

    virtual void* keyOf(void* item);
    // True when an item with the key is there; index is then its place (the first of equal ones),
    // else the place where such an item would go.
    virtual bool search(void* key, ccIndex& index);

    bool duplicates = false;

  protected:
    TNSSortedCollection();

  private:
    virtual int compare(void* key1, void* key2) = 0;
};
