// A set of commands 0..255 (the ones that can be disabled; TView::commandEnabled treats every
// command above 255 as enabled).
#pragma once

#include <cstdint>

#include "tv/tvtypes.h"

// A plain value: copying it copies all the bits, and the two copies are then independent. The
// operators += and -= only forward to enableCmd and disableCmd.
class TCommandSet {
  public:
    TCommandSet();

    bool has(int cmd) const;
    void disableCmd(int cmd);
    void enableCmd(int cmd);
    void disableCmd(const TCommandSet& tc);
    void enableCmd(const TCommandSet& tc);
    bool isEmpty() const;

    // Returns the set itself, so changes can be chained; a command outside 0..255 leaves it as it
    // was.
    TCommandSet& operator+=(int cmd) {
        enableCmd(cmd);
        return *this;
    }
    TCommandSet& operator-=(int cmd) {
        disableCmd(cmd);
        return *this;
    }
    TCommandSet& operator+=(const TCommandSet& tc) {
        enableCmd(tc);
        return *this;
    }
    // Removes the commands of tc, whereas &= keeps only those that are also in tc.
    TCommandSet& operator-=(const TCommandSet& tc) {
        disableCmd(tc);
        return *this;
    }
    TCommandSet& operator&=(const TCommandSet& tc);
    TCommandSet& operator|=(const TCommandSet& tc);
    friend TCommandSet operator&(const TCommandSet& a, const TCommandSet& b);
    friend TCommandSet operator|(const TCommandSet& a, const TCommandSet& b);
    friend bool operator==(const TCommandSet& a, const TCommandSet& b);
    friend bool operator!=(const TCommandSet& a, const TCommandSet& b) { return !(a == b); }

  private:
    // Command c is bit c & 31 of word c >> 5.
    uint32_t bits_[8];
};
