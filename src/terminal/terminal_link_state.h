// What the open terminal owns apart from its windows: the receive ring buffer with the hooked
// interrupt handler, the log file, and which character screen it shows (whose wrap mode the
// COM indicator reports).
#pragma once

#include <cstdint>

#include "terminal/terminal_log.h"

class RingBuffer;
class TerminalScreen;

constexpr uint16_t kTerminalRingSize = 4096;

extern bool terminalOpen;
extern TerminalLog terminalLog;

// Creates the ring buffer, makes it the handler's, hooks the UART interrupt (which programs the
// UART) and marks the terminal open. `onReceive` (may be null) runs on the interrupt's thread
// after each received byte, to wake the foreground.
void startTerminalLink(void (*onReceive)());
// Unhooks the handler (vector and mask restored), frees the ring buffer, closes the log and
// marks the terminal closed. Nothing when it is not open.
void stopTerminalLink();
// The open terminal's ring buffer; null while the terminal is closed.
RingBuffer* terminalRing();

// The open terminal's character screen: set when its window opens, null again when its view
// goes.
void setTerminalScreen(const TerminalScreen* screen);
const TerminalScreen* terminalScreen();
// Whether the open terminal wraps long lines (false while it is closed).
bool terminalWrapOn();
