// The streamable collections: TCollection and TSortedCollection add writing and reading to the
// pointer collections of nscollection.h (each item through writeItem/readItem), and
// TStringCollection is the sorted collection of `new char[]` strings that list boxes and
// clusters hold.
#pragma once

#include "tv/nscollection.h"
#include "tv/streams.h"

class TCollection : public virtual TNSCollection, public TStreamable {
  public:
    TCollection(ccIndex aLimit, ccIndex aDelta);

  protected:
    explicit TCollection(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;

  private:
    virtual void writeItem(void* item, opstream& os) = 0;
    virtual void* readItem(ipstream& is) = 0;
};

class TSortedCollection : public TNSSortedCollection, public TCollection {
  public:
    TSortedCollection(ccIndex aLimit, ccIndex aDelta);

  protected:
    explicit TSortedCollection(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;
};

class TStringCollection : public TSortedCollection {
  public:
    TStringCollection(ccIndex aLimit, ccIndex aDelta);
    ~TStringCollection() override;

    const char* streamableName() const override { return name; }
    static TStreamable* build();
    static const char* const name;

  protected:
    explicit TStringCollection(StreamableInit);
    void freeItem(void* item) override;

  private:
    int compare(void* key1, void* key2) override;
    void writeItem(void* item, opstream& os) override;
    void* readItem(ipstream& is) override;
};
