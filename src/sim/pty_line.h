// A serial port of the virtual PC wired to a pseudo-terminal: whatever program opens the pty's
// slave side (a terminal emulator, a script) is the far end of the line. Bytes it writes reach
// the UART at the programmed baud; bytes the program transmits go to it unchanged.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/serial_line.h"
#include "sim/paced_sender.h"

namespace sim {

class PtyLine final : public platform::SerialLine {
  public:
    // Opens a pty; nullptr and the reason in `error` when the system has none to give.
    static std::unique_ptr<PtyLine> open(platform::Clock& clock, std::string* error);
    ~PtyLine() override;

    const std::string& path() const { return path_; }
    void transmit(uint8_t byte) override;
    void setSpeed(uint32_t baud) override { sender_.setBaud(baud); }
    void connect(platform::Uart16550* uart) override { sender_.connect(uart); }

  private:
    PtyLine(platform::Clock& clock, int master, int slave, std::string path);
    void readLoop();

    int master_, slave_;
    std::string path_;
    PacedSender sender_;
    std::atomic<bool> stopping_{false};
    std::thread reader_;
};

}  // namespace sim
