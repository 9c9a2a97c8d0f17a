// Raw 8N1 set-up of a serial device at any speed. termios2 with BOTHER takes the speed as a
// number, so 7200 or 250000 work as well as the standard rates, on every UART and USB serial
// driver that supports it. Kept apart because <asm/termbits.h> and <termios.h> cannot meet in
// one file.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Raw mode (no echo, no line editing, no character translation, no flow control), 8 data bits,
// no parity, 1 stop bit, the receiver on, modem lines ignored, at `baud`.
bool configureRawLine(int fd, uint32_t baud, std::string* error);

// The output speed the device reports, 0 when it cannot be read.
uint32_t lineSpeed(int fd);

}  // namespace platform
