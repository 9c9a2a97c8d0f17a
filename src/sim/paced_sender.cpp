#include "sim/paced_sender.h"

#include <algorithm>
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
        // The character time passes on this thread's own condition, so that stopping does not
        // wait for it (with machine time nearly frozen it may be hours of host time).
        const uint64_t due = clock_.nowNs() + 10000000000ull / baud_;
        for (uint64_t now = clock_.nowNs(); now < due && !stopping_; now = clock_.nowNs()) {
            // A step of at most 10 ms sees a change of the time scale soon enough.
            const uint64_t hostNs = std::min<uint64_t>(clock_.hostNsFor(due - now), 10'000'000);
            changed_.wait_for(lock, std::chrono::nanoseconds(hostNs));
        }
        // A full receive FIFO holds the byte back, as the host's line does: only the host's
        // scheduling of a polling reader, never the wire, could leave it full for a character
        // time, and a byte handed over then would be lost to an overrun.
        while (uart_ && !stopping_) {
            platform::Uart16550* uart = uart_;
            lock.unlock();
            const bool room = uart->receiveRoom() > 0;
            if (room) uart->receive(byte);
            lock.lock();
            if (room) break;
            const uint64_t charHostNs = clock_.hostNsFor(10000000000ull / std::max(baud_, 1u));
            changed_.wait_for(lock, std::chrono::nanoseconds(
                                        std::clamp<uint64_t>(charHostNs, 100'000, 10'000'000)));
        }
        sending_ = false;
        changed_.notify_all();
    }
}

}  // namespace sim
