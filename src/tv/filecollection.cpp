/*
 * Orders, frees and streams the records of a file list. compare ranks two records by kind and
 * falls back to compareNames within a group, while writeItem and readItem are a matched pair that
 * must handle the same fields in the same order.
 */
#include "tv/filecollection.h"

#include <cstring>
#include <string>

#include "text/cp866.h"

const char* const TFileCollection::name = "TFileCollection";

// Once the base destructor runs, virtual calls no longer reach this class, so freeItem has to be
// used from here.
TFileCollection::~TFileCollection() {
    // The records are known here, so deleting the collection may release them too.
    if (shouldDelete) freeAll();
}

void TFileCollection::freeItem(void* item) {
    delete static_cast<TSearchRec*>(item);
}

namespace {

bool isDirectoryRec(const TSearchRec* r) {
    return (r->attr & FA_DIREC) != 0;
}

int compareNames(const char* a, const char* b) {
    std::string x = toCp866(a), y = toCp866(b);
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        int cx = cp866ToUpper(static_cast<uint8_t>(x[i]));
        int cy = cp866ToUpper(static_cast<uint8_t>(y[i]));
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    // Names equal up to here still need a fixed order: README comes before readme because 'R' is
    // 0x52 and 'r' is 0x72.
    return std::strcmp(a, b);
}

}  // namespace

int TFileCollection::compare(void* key1, void* key2) {
    const TSearchRec* a = static_cast<const TSearchRec*>(key1);
    const TSearchRec* b = static_cast<const TSearchRec*>(key2);
    if (std::strcmp(a->name, b->name) == 0) return 0;
    if (std::strcmp(a->name, "..") == 0) return 1;
    if (std::strcmp(b->name, "..") == 0) return -1;
    if (isDirectoryRec(a) != isDirectoryRec(b)) return isDirectoryRec(a) ? 1 : -1;
    return compareNames(a->name, b->name);
}

void TFileCollection::writeItem(void* item, opstream& os) {
    const TSearchRec* r = static_cast<const TSearchRec*>(item);
    os << r->attr;
    // The 64-bit time and size each go out as two 32-bit halves, the low half first.
    os.writeLong(static_cast<uint32_t>(static_cast<uint64_t>(r->time)));
    os.writeLong(static_cast<uint32_t>(static_cast<uint64_t>(r->time) >> 32));
    os.writeLong(static_cast<uint32_t>(static_cast<uint64_t>(r->size)));
    os.writeLong(static_cast<uint32_t>(static_cast<uint64_t>(r->size) >> 32));
    os.writeString(r->name);
}

void* TFileCollection::readItem(ipstream& is) {
    TSearchRec* r = new TSearchRec;
    is >> r->attr;
    // The low half is read in a statement of its own because the operands of | may be evaluated in
    // either order.
    uint64_t low = is.readLong();
    r->time = static_cast<time_t>(low | static_cast<uint64_t>(is.readLong()) << 32);
    low = is.readLong();
    r->size = static_cast<int64_t>(low | static_cast<uint64_t>(is.readLong()) << 32);
    is.readString(r->name, sizeof r->name);
    return r;
}

TStreamable* TFileCollection::build() {
    return new TFileCollection(streamableInit);
}

TStreamableClass RFileCollection(TFileCollection::name, TFileCollection::build,
                                 __DELTA(TFileCollection));
