// The receive ring buffer: its overflow rule, the empty buffer, the bounded wait, and a writer
// thread and a reader sharing it without a lock.
#include "terminal/ring_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "terminal_fixture.h"

namespace {

TEST(RingBuffer, BytesComeOutInTheOrderTheyWentInAcrossTheEnd) {
    RingBuffer ring(4);
    for (uint8_t round = 0; round < 3; ++round) {
        ring.put(static_cast<uint8_t>(10 * round + 1));
        ring.put(static_cast<uint8_t>(10 * round + 2));
        ring.put(static_cast<uint8_t>(10 * round + 3));
        EXPECT_EQ(ring.count(), 3);
        EXPECT_EQ(ring.get(), 10 * round + 1);
        EXPECT_EQ(ring.get(), 10 * round + 2);
        EXPECT_EQ(ring.get(), 10 * round + 3);
        EXPECT_EQ(ring.count(), 0);
    }
    EXPECT_EQ(ring.head(), ring.tail());
}

TEST(RingBuffer, AFullBufferOverwritesTheOldestUnreadByteAndKeepsItsCount) {
    RingBuffer ring(4096);
    for (int i = 1; i <= 4097; ++i) ring.put(static_cast<uint8_t>(i % 251));
    EXPECT_EQ(ring.count(), 4096);
    EXPECT_EQ(ring.head(), 1);
    EXPECT_EQ(ring.tail(), 0);  // the read position did not move
    EXPECT_EQ(ring.get(), 4097 % 251);
    // Then the rest of the buffer in its order: byte 2 onwards.
    EXPECT_EQ(ring.get(), 2);
    EXPECT_EQ(ring.count(), 4094);
}

TEST(RingBuffer, GetOnAnEmptyBufferGivesZeroAndMovesNothing) {
    RingBuffer ring(8);
    ring.put(7);
    EXPECT_EQ(ring.get(), 7);
    const uint16_t tail = ring.tail();
    EXPECT_EQ(ring.get(), 0);
    EXPECT_EQ(ring.tail(), tail);
    EXPECT_EQ(ring.count(), 0);
}

TEST(RingBuffer, AWriterThreadAndTheReaderLoseNothingWhileThereIsRoom) {
    RingBuffer ring(64);
    constexpr int kBytes = 200000;
    std::thread writer([&] {
        for (int i = 0; i < kBytes; ++i) {
            while (ring.count() == ring.size()) std::this_thread::yield();
            ring.put(static_cast<uint8_t>(i * 7));
        }
    });
    int mismatches = 0;
    for (int i = 0; i < kBytes; ++i) {
        while (ring.count() == 0) std::this_thread::yield();
        if (ring.get() != static_cast<uint8_t>(i * 7)) ++mismatches;
    }
    writer.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(ring.count(), 0);
}

class RingBufferWait : public TerminalMachineTest {};

TEST_F(RingBufferWait, TakesAByteThatArrivesWhileItWaits) {
    RingBuffer ring(16);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ring.put('Q');
    });
    // Thirty seconds of host time at the fixture's time scale: the byte beats it on any machine.
    EXPECT_EQ(ring.getWait(546'000), 'Q');
    writer.join();
}

TEST_F(RingBufferWait, GivesUpWhenNothingArrivesWithinTheLimit) {
    bootOnManualClock();
    RingBuffer ring(16);
    toTheNextTick();
    const uint64_t start = clock().nowNs();
    EXPECT_EQ(ring.getWait(37), -1);  // two seconds of machine time
    EXPECT_NEAR(static_cast<double>(clock().nowNs() - start), 37 * kTickNs, 2e6);
    EXPECT_EQ(ring.count(), 0);
}

}  // namespace
