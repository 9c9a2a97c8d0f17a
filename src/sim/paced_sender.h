// Hands bytes to a UART's receiver at the pace of a real line: one byte every ten bit times
// (8N1) at the programmed speed, counted in machine time, from a thread of its own (as bytes
// arrive on a real line while the program does something else).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/uart16550.h"

namespace sim {

class PacedSender {
  public:
    explicit PacedSender(platform::Clock& clock);
    ~PacedSender();
    PacedSender(const PacedSender&) = delete;
    PacedSender& operator=(const PacedSender&) = delete;

    void connect(platform::Uart16550* uart);
    void setBaud(uint32_t baud);
    void send(const std::string& bytes);
    // Waits (host time, at most `timeoutMs`) until everything queued has been delivered.
    bool waitDrained(unsigned timeoutMs);

  private:
    void loop();

    platform::Clock& clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<uint8_t> queue_;
    platform::Uart16550* uart_ = nullptr;
    uint32_t baud_ = 9600;
    bool sending_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace sim
