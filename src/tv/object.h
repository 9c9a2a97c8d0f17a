// The root of every view: shutDown undoes what the object built (a group removes and destroys
// its views) before it is deleted; destroy does both.
#pragma once

class TObject {
  public:
    virtual ~TObject() = default;
    static void destroy(TObject* o);
    virtual void shutDown() {}
};

// The free form of TObject::destroy, as the framework's programs call it.
inline void destroy(TObject* o) {
    TObject::destroy(o);
}

// A copy of a string made with new[] (delete[] frees it); 0 for 0.
char* newStr(const char* s);
