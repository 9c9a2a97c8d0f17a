/*
 * Makes a cluster hold a single choice by comparing each item with one stored index, which both
 * cursor movement and pressing overwrite.
 */
#include "tv/radiobuttons.h"

const char* const TRadioButtons::name = "TRadioButtons";

void TRadioButtons::draw() {
    drawMultiBox(" ( ) ", " \x07");
}

Boolean TRadioButtons::mark(int item) {
    return item == value;
}

void TRadioButtons::movedTo(int item) {
    value = static_cast<ushort>(item);
}

void TRadioButtons::press(int item) {
    value = static_cast<ushort>(item);
}

void TRadioButtons::setData(void* rec) {
    TCluster::setData(rec);
    // Must follow the base call, which takes in the new value.
    sel = value;
}

TStreamable* TRadioButtons::build() {
    return new TRadioButtons(streamableInit);
}

TStreamableClass RRadioButtons(TRadioButtons::name, TRadioButtons::build, __DELTA(TRadioButtons));
