/*
 * Implements the check-mark hooks that TCluster calls while drawing and on input.
 */
#include "tv/checkboxes.h"

const char* const TCheckBoxes::name = "TCheckBoxes";

void TCheckBoxes::draw() {
    drawMultiBox(" [ ] ", " X");
}

Boolean TCheckBoxes::mark(int item) {
    return item >= 0 && item < 16 && (value & (1u << item)) != 0;
}

void TCheckBoxes::press(int item) {
    // With value 5, pressing item 1 gives 7; an item outside the word changes nothing.
    if (item >= 0 && item < 16) value ^= static_cast<ushort>(1u << item);
}

TStreamable* TCheckBoxes::build() {
    return new TCheckBoxes(streamableInit);
}

TStreamableClass RCheckBoxes(TCheckBoxes::name, TCheckBoxes::build, __DELTA(TCheckBoxes));
