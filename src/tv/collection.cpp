/*
 * Saves and rebuilds collections of pointers. The stream holds count, limit and delta, then the
 * items in index order, and for a sorted collection one more byte for its duplicates flag. Every
 * read must take the fields in exactly the order its write put them, with the base class part
 * first.
 */
#include "tv/collection.h"

#include <cstring>

TCollection::TCollection(ccIndex aLimit, ccIndex aDelta) : TNSCollection(aLimit, aDelta) {}

TCollection::TCollection(StreamableInit) {}

void TCollection::write(opstream& os) {
    os << count << limit << delta;
    for (ccIndex i = 0; i < count; ++i) writeItem(items[i], os);
}

void* TCollection::read(ipstream& is) {
    ccIndex savedCount = 0, savedLimit = 0;
    is >> savedCount >> savedLimit >> delta;
    // A damaged stream must not make the collection claim more items than it read.
    if (is.fail() || savedCount < 0 || savedCount > maxCollectionSize) savedCount = 0;
    // Room for every stored item comes first, whatever limit was saved: a limit of 10 with a count
    // of 12 gives 12.
    setLimit(savedLimit > savedCount ? savedLimit : savedCount);
    // Inserting at count appends, so the stored order is kept and no keys are compared; the stream
    // is tested before each further item.
    for (ccIndex i = 0; i < savedCount && !is.fail(); ++i) atInsert(count, readItem(is));
    return this;
}

// TNSCollection is a virtual base, so the most derived class must initialise it itself; the
// arguments passed on by the classes between are ignored for it.
TSortedCollection::TSortedCollection(ccIndex aLimit, ccIndex aDelta)
    : TNSCollection(aLimit, aDelta),
      TNSSortedCollection(aLimit, aDelta),
      TCollection(aLimit, aDelta) {}

TSortedCollection::TSortedCollection(StreamableInit) : TCollection(streamableInit) {}

void TSortedCollection::write(opstream& os) {
    TCollection::write(os);
    os << static_cast<uchar>(duplicates ? 1 : 0);
}

void* TSortedCollection::read(ipstream& is) {
    TCollection::read(is);
    uchar dup = 0;
    is >> dup;
    duplicates = dup != 0;
    return this;
}

const char* const TStringCollection::name = "TStringCollection";

TStringCollection::TStringCollection(ccIndex aLimit, ccIndex aDelta)
    : TNSCollection(aLimit, aDelta), TSortedCollection(aLimit, aDelta) {}

TStringCollection::TStringCollection(StreamableInit) : TSortedCollection(streamableInit) {}

TStringCollection::~TStringCollection() {
    // The strings are known here, so deleting the collection may release them too.
    if (shouldDelete) freeAll();
}

TStreamable* TStringCollection::build() {
    return new TStringCollection(streamableInit);
}

// Orders by byte value, so case matters: "B" (42h) sorts before "a" (61h).
int TStringCollection::compare(void* key1, void* key2) {
    return std::strcmp(static_cast<const char*>(key1), static_cast<const char*>(key2));
}

void TStringCollection::freeItem(void* item) {
    delete[] static_cast<char*>(item);
}

void TStringCollection::writeItem(void* item, opstream& os) {
    os.writeString(static_cast<const char*>(item));
}

// The string joins the collection, which later releases it through freeItem with delete[].
void* TStringCollection::readItem(ipstream& is) {
    return is.readString();
}

TStreamableClass RStringCollection(TStringCollection::name, TStringCollection::build,
                                   __DELTA(TStringCollection));
