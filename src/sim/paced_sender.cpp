#include "sim/paced_sender.h"

#include <chrono>

namespace sim {

PacedSender::PacedSender(platform::Clock& clock) : clock_(clock), thread_([this] { loop(); }) {}

PacedSender::~PacedSender() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void PacedSender::connect(platform::Uart16550* uart) {
    std::lock_guard<std::mutex> lock(mutex_);
    uart_ = uart;
}

void PacedSender::setBaud(uint32_t baud) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        baud_ = baud;
    }
    changed_.notify_all();
}

void PacedSender::send(const std::string& bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.insert(queue_.end(), bytes.begin(), bytes.end());
    }
    changed_.notify_all();
}

bool PacedSender::waitDrained(unsigned timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return queue_.empty() && !sending_; });
}

void PacedSender::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // A line programmed to no speed (divisor 0) delivers nothing until it gets one.
        changed_.wait(lock, [this] { return stopping_ || (!queue_.empty() && baud_ != 0); });
        if (stopping_) return;
        uint8_t byte = queue_.front();
        queue_.pop_front();
        sending_ = true;
        uint32_t baud = baud_;
        lock.unlock();
        clock_.sleepNs(10000000000ull / baud);
        lock.lock();
        if (uart_ && !stopping_) {
            platform::Uart16550* uart = uart_;
            lock.unlock();
            uart->receive(byte);
            lock.lock();
        }
        sending_ = false;
        changed_.notify_all();
    }
}

}  // namespace sim
