// How the application reaches the serial terminal, which lives in its own layer: while a
// terminal is open it registers how it is closed, what it does when the program idles (hand
// the terminal view one received byte, if any) and whether received bytes are still waiting.
// All are null while no terminal is open.
#pragma once

using TerminalStep = void (*)();
using TerminalQuery = bool (*)();

void setOpenTerminal(TerminalStep close, TerminalStep idle, TerminalQuery inputPending = nullptr);
// Closes the serial terminal when one is open (its windows, the interrupt vector and mask, the
// ring buffer, the log).
void closeTerminalIfOpen();
// The terminal's share of the application's idle processing.
void terminalIdle();
// Whether received bytes wait for the terminal: the event loop must not sleep then.
bool terminalInputPending();
