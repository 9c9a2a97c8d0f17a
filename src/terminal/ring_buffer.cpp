/*
 * Passes received bytes from one writer to one reader through a circular array. put and get each
 * move their own index and meet only in the count, whose release and acquire order makes a byte
 * visible before it is counted.
 */
#include "terminal/ring_buffer.h"

#include "ata/ata_wait.h"
#include "platform/pc.h"

// A size of 0 becomes 1, so index 0 always exists.
RingBuffer::RingBuffer(uint16_t size)
    : size_(size == 0 ? 1 : size), data_(new std::atomic<uint8_t>[size_]) {
    for (uint16_t i = 0; i < size_; ++i) data_[i].store(0, std::memory_order_relaxed);
}

RingBuffer::~RingBuffer() = default;

void RingBuffer::put(uint8_t byte) {
    const uint16_t head = head_.load(std::memory_order_relaxed);
    data_[head].store(byte, std::memory_order_relaxed);
    head_.store(static_cast<uint16_t>(head + 1 == size_ ? 0 : head + 1), std::memory_order_relaxed);
    // Count up unless full; the release publishes the byte to a reader that sees the new count.
    uint16_t count = count_.load(std::memory_order_relaxed);
    // The exchange fails when the reader has just lowered the count; it then reloads the value and
    // tries again.
    while (count < size_ &&
           !count_.compare_exchange_weak(count, static_cast<uint16_t>(count + 1),
                                         std::memory_order_release, std::memory_order_relaxed)) {
    }
}

uint8_t RingBuffer::get() {
    if (count_.load(std::memory_order_acquire) == 0) return 0;
    const uint16_t tail = tail_.load(std::memory_order_relaxed);
    const uint8_t byte = data_[tail].load(std::memory_order_relaxed);
    tail_.store(static_cast<uint16_t>(tail + 1 == size_ ? 0 : tail + 1), std::memory_order_relaxed);
    // Lowered only after the byte is read, so its cell counts as occupied until then.
    count_.fetch_sub(1, std::memory_order_acq_rel);
    return byte;
}

int RingBuffer::getWait(uint32_t limitTicks) {
    const uint32_t start = biosTicks();
    while (count() == 0) {
        // Tested only while the buffer is empty: a limit of 0 still takes a waiting byte.
        if (ticksSince(start) >= limitTicks) return -1;
        delay(1);
    }
    return get();
}
