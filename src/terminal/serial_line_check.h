// Whether the line behind the configured COM port can carry the terminal's bytes, asked before
// the terminal opens and again when the port changes under an open one.
#pragma once

// True when the line can be used; otherwise an error box says why (the device is missing,
// cannot be opened, or is the program's own terminal) and false.
bool checkSerialLine();
