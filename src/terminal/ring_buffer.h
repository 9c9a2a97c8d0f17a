// The receive queue between the UART's interrupt handler (the writer, on the platform's delivery
// thread) and the terminal in the foreground (the reader). No lock: head belongs to the writer,
// tail to the reader, and the count, which both change, is an atomic, so each side's update is
// one indivisible step with respect to the other. The bytes themselves are atomics too, because
// a full buffer makes the writer overwrite the very cell the reader is about to take.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class RingBuffer {
  public:
    explicit RingBuffer(uint16_t size);
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    // Writer side. A full buffer overwrites the oldest unread byte (at the read position); the
    // write position moves on, the count stays at size, the read position does not move.
    void put(uint8_t byte);
    // Reader side: the next unread byte, 0 when there is none (a received zero byte looks the
    // same: callers look at count first).
    uint8_t get();
    // Waits with interrupts enabled until a byte is there and takes it; -1 when `limitTicks`
    // BIOS ticks pass first, so a far end that stops sending cannot hold the program.
    int getWait(uint32_t limitTicks);

    uint16_t size() const { return size_; }
    uint16_t head() const { return head_.load(std::memory_order_relaxed); }
    uint16_t tail() const { return tail_.load(std::memory_order_relaxed); }
    uint16_t count() const { return count_.load(std::memory_order_acquire); }

  private:
    const uint16_t size_;
    std::unique_ptr<std::atomic<uint8_t>[]> data_;
    std::atomic<uint16_t> head_{0};
    std::atomic<uint16_t> tail_{0};
    std::atomic<uint16_t> count_{0};
};
