// Object streams: a view writes its fields to an opstream and a registered class reads them back
// from an ipstream. Objects are written with their class name, so a stream can rebuild a tree of
// views (a dialog with its controls); a pointer written twice is written once and referenced.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <streambuf>
#include <string>
#include <vector>

#include "tv/objects.h"
#include "tv/tvtypes.h"

class ipstream;
class opstream;
class TView;

class TStreamable {
    friend class opstream;
    friend class ipstream;

  public:
    virtual ~TStreamable() = default;
    // The name the class is registered under (TStreamableClass).
    virtual const char* streamableName() const = 0;

  protected:
    // Fills the object from the stream (it was made by its class's build()); returns this.
    virtual void* read(ipstream&) = 0;
    virtual void write(opstream&) = 0;
};

typedef TStreamable* (*BUILDER)();
// The offset argument of the classic registration; this implementation needs none.
#define __DELTA(d) 0

// Registers a class for reading: a static TStreamableClass object per class.
class TStreamableClass {
  public:
    TStreamableClass(const char* name, BUILDER build, int delta = 0);
    static BUILDER lookup(const std::string& name);
};

// Stream states.
class pstream {
  public:
    enum { goodbit = 0, eofbit = 1, failbit = 2, badbit = 4 };

    explicit pstream(std::streambuf* sb = nullptr) : bp(sb) {}
    virtual ~pstream() = default;

    int rdstate() const { return state; }
    bool good() const { return state == 0; }
    bool eof() const { return (state & eofbit) != 0; }
    bool fail() const { return (state & (failbit | badbit)) != 0; }
    bool bad() const { return (state & badbit) != 0; }
    bool operator!() const { return fail(); }
    void clear(int s = 0) { state = s; }
    void setstate(int s) { state |= s; }
    std::streambuf* rdbuf() const { return bp; }

  protected:
    std::streambuf* bp;
    int state = 0;
};

class opstream : public pstream {
  public:
    explicit opstream(std::streambuf* sb);
    void writeByte(uchar ch);
    void writeBytes(const void* data, size_t size);
    void writeWord(ushort w);
    void writeLong(uint32_t l);
    // A string with its length (0 stands apart from "").
    void writeString(const char* s);
    // An object with its class name; 0 and repeats are written as references.
    void writeObject(const TStreamable* t);
    // A view of the group being written, as its index there (0 for none).
    void writePeerViewPtr(const TView* p);
    void flush() {
        if (bp) bp->pubsync();
    }

    opstream& operator<<(char c) { return writeByte(uchar(c)), *this; }
    opstream& operator<<(uchar c) { return writeByte(c), *this; }
    opstream& operator<<(short s) { return writeWord(ushort(s)), *this; }
    opstream& operator<<(ushort s) { return writeWord(s), *this; }
    opstream& operator<<(int i) { return writeLong(uint32_t(i)), *this; }
    opstream& operator<<(unsigned i) { return writeLong(i), *this; }
    opstream& operator<<(long l) { return writeLong(uint32_t(l)), *this; }
    opstream& operator<<(ulong l) { return writeLong(uint32_t(l)), *this; }
    opstream& operator<<(const TPoint& p) { return *this << p.x << p.y; }
    opstream& operator<<(const TRect& r) { return *this << r.a << r.b; }
    opstream& operator<<(const TStreamable& t);
    opstream& operator<<(const TStreamable* t) { return writeObject(t), *this; }

    // Per group being written, innermost last: the index of one of its views there (the
    // group's own count, from 1; 0 for a view that is not in it). A group pushes it while it
    // writes its views, so that a peer view is written as that index.
    std::vector<std::function<ushort(const TView*)>> peerIndexes;

  private:
    std::map<const TStreamable*, uint32_t> written_;
};

class ipstream : public pstream {
  public:
    explicit ipstream(std::streambuf* sb);
    uchar readByte();
    void readBytes(void* data, size_t size);
    ushort readWord();
    uint32_t readLong();
    // A string made with new[] (0 when 0 was written).
    char* readString();
    // Into a buffer of maxLen bytes (the text is cut to fit and NUL-terminated).
    char* readString(char* buf, unsigned maxLen);
    // An object of a registered class, or 0 (also on a broken stream or an unknown class).
    TStreamable* readObject();
    // A view of the group being read; the slot is filled when the group is complete.
    void readPeerViewPtr(TView** slot);

    ipstream& operator>>(char& c) { return c = char(readByte()), *this; }
    ipstream& operator>>(uchar& c) { return c = readByte(), *this; }
    ipstream& operator>>(short& s) { return s = short(readWord()), *this; }
    ipstream& operator>>(ushort& s) { return s = readWord(), *this; }
    ipstream& operator>>(int& i) { return i = int(readLong()), *this; }
    ipstream& operator>>(unsigned& i) { return i = readLong(), *this; }
    ipstream& operator>>(long& l) { return l = long(int32_t(readLong())), *this; }
    ipstream& operator>>(ulong& l) { return l = readLong(), *this; }
    ipstream& operator>>(TPoint& p) { return *this >> p.x >> p.y; }
    ipstream& operator>>(TRect& r) { return *this >> r.a >> r.b; }
    ipstream& operator>>(TStreamable& t);
    template <class T>
    ipstream& operator>>(T*& p) {
        p = dynamic_cast<T*>(readObject());
        return *this;
    }

    // Peer references waiting for their group: per group being read, (slot, index) pairs.
    struct PeerFixup {
        TView** slot;
        ushort index;
    };
    std::vector<std::vector<PeerFixup>> peerFixups;

  private:
    std::vector<TStreamable*> read_;
};

// File streams over a file buffer.
class ofpstream : public opstream {
  public:
    explicit ofpstream(const char* name);
    ~ofpstream() override;

  private:
    std::filebuf file_;
};

class ifpstream : public ipstream {
  public:
    explicit ifpstream(const char* name);

  private:
    std::filebuf file_;
};

// The constructor argument by which build() makes an empty object for read().
enum StreamableInit { streamableInit };
