// TFileCollection: the entries of a file list (TSearchRec, see dirscan.h), ordered as Turbo
// Vision orders them: files first, then directories, then "..", each group by name. Names compare
// in their CP866 form without regard to case, then byte by byte.
#pragma once

#include "tv/collection.h"
#include "tv/dirscan.h"

class TFileCollection : public TSortedCollection {
  public:
    TFileCollection(ccIndex aLimit, ccIndex aDelta)
        : TNSCollection(aLimit, aDelta), TSortedCollection(aLimit, aDelta) {}
    ~TFileCollection() override;

    TSearchRec* at(ccIndex index) const {
        return static_cast<TSearchRec*>(TNSCollection::at(index));
    }

    static const char* const name;
    static TStreamable* build();
    const char* streamableName() const override { return name; }

  protected:
    explicit TFileCollection(StreamableInit init) : TSortedCollection(init) {}
    void freeItem(void* item) override;

  private:
    int compare(void* key1, void* key2) override;
    void writeItem(void* item, opstream& os) override;
    void* readItem(ipstream& is) override;
};
