// The far end of a serial port on the virtual PC: a small diagnostic console of the kind drives
// have on their serial port. It echoes what it receives, keeps a command line (BS erases, CR
// runs it, ESC drops it) and answers a few commands with canned text that uses the control codes
// and escape sequences a terminal understands: CR LF, BS, 1Ah (clear screen), 1Eh (home), and
// ESC '(' / ESC ')' (normal / highlighted), ESC '+' (clear), ESC '=' row col (cursor position).
// Its answers are paced at the programmed baud.
#pragma once

#include <string>

#include "platform/serial_line.h"
#include "sim/paced_sender.h"

namespace sim {

class Drive;

class DriveConsole final : public platform::SerialLine {
  public:
    // `drive` is the device whose state some commands report (may be null).
    DriveConsole(platform::Clock& clock, Drive* drive);

    void transmit(uint8_t byte) override;
    void setSpeed(uint32_t baud) override { sender_.setBaud(baud); }
    void connect(platform::Uart16550* uart) override { sender_.connect(uart); }

    bool waitDrained(unsigned timeoutMs) { return sender_.waitDrained(timeoutMs); }
    static constexpr const char* kPrompt = "\r\nDIAG> ";

  private:
    void runCommand(const std::string& line);
    std::string answer(const std::string& command);

    Drive* drive_;
    std::string line_;
    PacedSender sender_;
};

}  // namespace sim
