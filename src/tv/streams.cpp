/*
 * Encodes objects as bytes and rebuilds them: numbers go low byte first, strings carry their
 * length, and an object reached by pointer is led by a tag. Writer and reader number those objects
 * from 0 in the order they meet them, so a repeat travels as its number and both orders must
 * agree. Errors stick: after a failure writes do nothing and reads give zeros, so the state can be
 * checked once at the end.
 */
#include "tv/streams.h"

#include <cstring>
#include <mutex>

namespace {

// Tags in front of an object.
constexpr uchar ptNull = 0, ptIndexed = 1, ptObject = 2;

// Built on first use, so that static TStreamableClass objects elsewhere can register before this
// file's own statics are set up.
std::map<std::string, BUILDER>& registry() {
    static std::map<std::string, BUILDER> types;
    return types;
}

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

TStreamableClass::TStreamableClass(const char* name, BUILDER build, int) {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry()[name] = build;
}

void registerCoreStreamables();

BUILDER TStreamableClass::lookup(const std::string& name) {
    // Runs once, and before the lock is taken: the registrations lock the same mutex, which is not
    // recursive, so the other order would deadlock.
    static const bool coreRegistered = (registerCoreStreamables(), true);
    (void)coreRegistered;
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(name);
    return it != registry().end() ? it->second : nullptr;
}

// Output.

opstream::opstream(std::streambuf* sb) : pstream(sb) {
    if (sb == nullptr) setstate(badbit);
}

void opstream::writeBytes(const void* data, size_t size) {
    if (fail()) return;
    if (bp->sputn(static_cast<const char*>(data), static_cast<std::streamsize>(size)) !=
        static_cast<std::streamsize>(size))
        setstate(badbit);
}

void opstream::writeByte(uchar ch) {
    writeBytes(&ch, 1);
}

void opstream::writeWord(ushort w) {
    uchar b[2] = {static_cast<uchar>(w), static_cast<uchar>(w >> 8)};
    writeBytes(b, 2);
}

void opstream::writeLong(uint32_t l) {
    uchar b[4] = {static_cast<uchar>(l), static_cast<uchar>(l >> 8), static_cast<uchar>(l >> 16),
                  static_cast<uchar>(l >> 24)};
    writeBytes(b, 4);
}

void opstream::writeString(const char* s) {
    if (s == nullptr) {
        writeLong(0xFFFFFFFFu);
        return;
    }
    uint32_t len = static_cast<uint32_t>(std::strlen(s));
    writeLong(len);
    writeBytes(s, len);
}

void opstream::writeObject(const TStreamable* t) {
    if (t == nullptr) {
        writeByte(ptNull);
        return;
    }
    auto it = written_.find(t);
    if (it != written_.end()) {
        writeByte(ptIndexed);
        writeLong(it->second);
        return;
    }
    // Numbered before its contents are written, so that a pointer back to it from inside becomes a
    // reference instead of endless recursion.
    written_.emplace(t, static_cast<uint32_t>(written_.size()));
    writeByte(ptObject);
    writeString(t->streamableName());
    const_cast<TStreamable*>(t)->write(*this);
}

opstream& opstream::operator<<(const TStreamable& t) {
    const_cast<TStreamable&>(t).write(*this);
    return *this;
}

void opstream::writePeerViewPtr(const TView* p) {
    ushort index = 0;
    if (p != nullptr && !peerIndexes.empty()) index = peerIndexes.back()(p);
    writeWord(index);
}

// Input.

ipstream::ipstream(std::streambuf* sb) : pstream(sb) {
    if (sb == nullptr) setstate(badbit);
}

void ipstream::readBytes(void* data, size_t size) {
    if (fail()) {
        std::memset(data, 0, size);
        return;
    }
    std::streamsize got = bp->sgetn(static_cast<char*>(data), static_cast<std::streamsize>(size));
    if (got != static_cast<std::streamsize>(size)) {
        // Bytes that did not arrive become zero: readWord with only 34h left gives 0034h and sets
        // eofbit and failbit.
        std::memset(static_cast<char*>(data) + got, 0, size - static_cast<size_t>(got));
        setstate(eofbit | failbit);
    }
}

uchar ipstream::readByte() {
    uchar b = 0;
    readBytes(&b, 1);
    return b;
}

ushort ipstream::readWord() {
    uchar b[2];
    readBytes(b, 2);
    return static_cast<ushort>(b[0] | (b[1] << 8));
}

uint32_t ipstream::readLong() {
    uchar b[4];
    readBytes(b, 4);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

char* ipstream::readString() {
    uint32_t len = readLong();
    // A length no stream of ours holds marks a broken stream.
    if (fail() || len == 0xFFFFFFFFu || len > (1u << 24)) return nullptr;
    char* s = new char[len + 1];
    readBytes(s, len);
    s[len] = 0;
    return s;
}

char* ipstream::readString(char* buf, unsigned maxLen) {
    if (maxLen == 0) return buf;
    char* s = readString();
    if (s == nullptr) {
        buf[0] = 0;
        return buf;
    }
    // With maxLen 5, "abcdef" becomes "abcd"; strncpy leaves no terminator when it cuts, so one is
    // set by hand.
    std::strncpy(buf, s, maxLen - 1);
    buf[maxLen - 1] = 0;
    delete[] s;
    return buf;
}

TStreamable* ipstream::readObject() {
    uchar tag = readByte();
    if (fail() || tag == ptNull) return nullptr;
    if (tag == ptIndexed) {
        uint32_t index = readLong();
        return index < read_.size() ? read_[index] : nullptr;
    }
    if (tag != ptObject) {
        setstate(failbit);
        return nullptr;
    }
    char* name = readString();
    if (name == nullptr) {
        setstate(failbit);
        return nullptr;
    }
    BUILDER build = TStreamableClass::lookup(name);
    delete[] name;
    if (build == nullptr) {
        setstate(failbit);
        return nullptr;
    }
    TStreamable* t = build();
    // Entered before read(), matching the writer's order: an object inside t gets the next number,
    // and may refer back to t while t is still being filled.
    read_.push_back(t);
    t->read(*this);
    return t;
}

ipstream& ipstream::operator>>(TStreamable& t) {
    t.read(*this);
    return *this;
}

void ipstream::readPeerViewPtr(TView** slot) {
    ushort index = readWord();
    *slot = nullptr;
    // The slot's address is kept until the group is complete, so the object holding it must not
    // move or go away before then.
    if (!peerFixups.empty()) peerFixups.back().push_back(PeerFixup{slot, index});
}

// Files.

ofpstream::ofpstream(const char* name) : opstream(nullptr) {
    if (file_.open(name, std::ios::out | std::ios::binary | std::ios::trunc) != nullptr) {
        // The base was built without a buffer, since file_ did not exist yet, and so holds badbit;
        // a failed open leaves it set.
        bp = &file_;
        clear();
    }
}

ofpstream::~ofpstream() {
    file_.close();
}

ifpstream::ifpstream(const char* name) : ipstream(nullptr) {
    if (file_.open(name, std::ios::in | std::ios::binary) != nullptr) {
        bp = &file_;
        clear();
    }
}
