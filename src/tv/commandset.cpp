/*
 * Keeps a set of commands as 256 bits in eight 32-bit words. Operations on one command find its
 * word and bit and ignore numbers outside 0..255, while operations on two sets work word by word.
 */
#include "tv/commandset.h"

TCommandSet::TCommandSet() : bits_{} {}

// Command 100 is bit 4 of word 3: 100 >> 5 is 3 and 100 & 31 is 4.
bool TCommandSet::has(int cmd) const {
    if (cmd < 0 || cmd > 255) return false;
    return (bits_[cmd >> 5] >> (cmd & 31)) & 1;
}

void TCommandSet::disableCmd(int cmd) {
    if (cmd >= 0 && cmd <= 255) bits_[cmd >> 5] &= ~(1u << (cmd & 31));
}

void TCommandSet::enableCmd(int cmd) {
    if (cmd >= 0 && cmd <= 255) bits_[cmd >> 5] |= 1u << (cmd & 31);
}

// Set difference: commands in tc that this set lacks change nothing.
void TCommandSet::disableCmd(const TCommandSet& tc) {
    for (int i = 0; i < 8; ++i) bits_[i] &= ~tc.bits_[i];
}

void TCommandSet::enableCmd(const TCommandSet& tc) {
    for (int i = 0; i < 8; ++i) bits_[i] |= tc.bits_[i];
}

bool TCommandSet::isEmpty() const {
    for (uint32_t w : bits_)
        if (w != 0) return false;
    return true;
}

TCommandSet& TCommandSet::operator&=(const TCommandSet& tc) {
    for (int i = 0; i < 8; ++i) bits_[i] &= tc.bits_[i];
    return *this;
}

TCommandSet& TCommandSet::operator|=(const TCommandSet& tc) {
    enableCmd(tc);
    return *this;
}

// Works on a copy, so neither operand changes.
TCommandSet operator&(const TCommandSet& a, const TCommandSet& b) {
    TCommandSet r = a;
    r &= b;
    return r;
}

TCommandSet operator|(const TCommandSet& a, const TCommandSet& b) {
    TCommandSet r = a;
    r |= b;
    return r;
}

bool operator==(const TCommandSet& a, const TCommandSet& b) {
    for (int i = 0; i < 8; ++i)
        if (a.bits_[i] != b.bits_[i]) return false;
    return true;
}
