// The serial terminal's window: opened once by cmTerminal and kept until the program ends.
#pragma once

class TWindow;

// Handler of cmTerminal: hooks the UART and opens the terminal window (nothing when it is
// already open). A serial line that cannot be used is reported instead, and nothing opens.
void openTerminal();
// Destroys the terminal's view (the last screen goes to an open log) and window, unhooks the
// UART interrupt, frees the ring buffer and closes the log. Nothing when it is not open.
void closeTerminal();

// The open terminal's window; null while the terminal is closed.
extern TWindow* terminalWindow;
