// Shows the graphics screen while it is open: a presenter thread opens the display, sends it a
// frame whenever the picture changed (no more often than the display's frame interval), pumps
// its input, and closes it again. Keys reach the keyboard poll through a key source of ours,
// installed for the session.
#pragma once

#include "gfx/display.h"

namespace gfx {

// Opens a display of the preferred form (or the first that works, for automatic). Returns
// false when none can be opened; the form opened is in `opened`.
bool startDisplay(DisplayForm preference, DisplayForm& opened);
// Closes the display and gives the terminal back as it was.
void stopDisplay();
// The picture changed: the presenter shows it within a frame interval.
void noteScreenChanged();
// Whether the display prints texts as characters (it then wants the texts recorded).
bool displayWantsTexts();

}  // namespace gfx
