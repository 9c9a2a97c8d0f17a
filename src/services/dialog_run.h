// The one way every dialog of the program is run: built in code, filled from its packed data
// record, executed modally on the desktop, read back into the record whatever ended it (Esc
// too), destroyed. The caller acts on the result: cmCancel means nothing is done.
#pragma once

#include "tv/tvtypes.h"

class TDialog;

// Runs `dialog` and destroys it. `data` may be null for a dialog without a record. Returns the
// command that ended the dialog, cmCancel when it could not be made valid.
ushort runDialog(TDialog* dialog, void* data);

// A notice window (a progress or "please wait" window): inserted into the desktop, shown, not
// run, never selected (the focus stays where it was); the caller destroys it when the work ends.
void showNotice(TDialog* notice);
