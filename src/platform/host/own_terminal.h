// Whether a serial device is the terminal MORV itself runs on: its standard input, output or
// error, or its controlling terminal. Such a line must never become a UART's far end: raw
// modes and another speed would take the program's own screen, and the line's reader would
// take its keys (a PC whose console is its first serial port, and a COM1 left at /dev/ttyS0).
#pragma once

namespace platform {

// `fd` is an open terminal device. /dev/tty and /dev/console are seen as the device they stand
// for.
bool isOwnTerminal(int fd);

}  // namespace platform
