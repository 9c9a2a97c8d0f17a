// A UART's far end on the host PC: a termios serial device (/dev/ttyS0, a USB serial adapter,
// or a pty in tests). The device is opened when the program first programs the UART (or first
// sends), so that a run that never opens the terminal never touches it; when it cannot be
// opened there is simply nothing on the line, and the next programming tries again. The
// terminal MORV runs on is never opened as a line. A reader thread hands received bytes to the
// UART, no faster than its FIFO takes them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/serial_line.h"

namespace platform {

class TermiosLine final : public SerialLine {
  public:
    explicit TermiosLine(std::string device);
    ~TermiosLine() override;
    TermiosLine(const TermiosLine&) = delete;
    TermiosLine& operator=(const TermiosLine&) = delete;

    void transmit(uint8_t byte) override;
    void setSpeed(uint32_t baud) override;
    void connect(Uart16550* uart) override;
    // Opens the device now if it is not open: empty then, else what lastError() says.
    std::string unusableReason() override;

    const std::string& device() const { return device_; }
    bool isOpen() const;
    // Why the device is not open or the last operation on it failed (UTF-8), "" when all is well.
    std::string lastError() const;
    // The speed the device itself reports, 0 while it is not open.
    uint32_t deviceSpeed() const;

  private:
    bool openLocked();
    void closeLocked();
    void readerLoop(int fd, int stopFd);
    void deliver(uint8_t byte, int stopFd);

    const std::string device_;
    mutable std::mutex mutex_;
    std::atomic<Uart16550*> uart_{nullptr};
    std::atomic<uint32_t> baud_{9600};
    int fd_ = -1;
    int stopFd_ = -1;  // an eventfd that wakes the reader to end it
    bool triedOpen_ = false;
    std::atomic<bool> readerEnded_{false};
    std::string error_;
    std::thread reader_;
};

}  // namespace platform
