// The far end of a UART: what a byte written to the transmitter reaches, and where received
// bytes come from. The virtual PC wires a simulated drive console or a pty; the host PC a
// termios device.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class Uart16550;

class SerialLine {
  public:
    virtual ~SerialLine() = default;
    // Called by the UART when the program writes the transmitter holding register.
    virtual void transmit(uint8_t byte) = 0;
    // Called when the program changed the divisor or the line control (8N1 assumed otherwise).
    virtual void setSpeed(uint32_t baud) = 0;
    // The UART this line delivers received bytes to (Uart16550::receive), from any thread.
    virtual void connect(Uart16550* uart) = 0;
    // Makes the line ready now if it has a device to open; empty when bytes can go, otherwise
    // why not (UTF-8).
    virtual std::string unusableReason() { return {}; }
};

}  // namespace platform
