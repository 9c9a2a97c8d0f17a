// How the application reaches the serial terminal, which lives in its own layer: while a
// terminal is open it registers how it is closed and what it does when the program idles (hand
// the terminal view one received byte, if any). Both are null while no terminal is open.
#pragma once

using TerminalStep = void (*)();

void setOpenTerminal(TerminalStep close, TerminalStep idle);
// Closes the serial terminal when one is open (its windows, the interrupt vector and mask, the
// ring buffer, the log).
void closeTerminalIfOpen();
// The terminal's share of the application's idle processing.
void terminalIdle();
