// Puts a row of cells laid out by the editors into a draw buffer, through the view's palette.
#pragma once

#include "editors/dump_layout.h"
#include "tv/tv.h"

// The whole width of `view`: blanks in `blankColour`, then the row's cells (as far as they go).
void moveDumpRow(TView& view, TDrawBuffer& line, const DumpRow& row, uint8_t blankColour);
// A row of blanks only.
void moveBlankRow(TView& view, TDrawBuffer& line, uint8_t blankColour);
