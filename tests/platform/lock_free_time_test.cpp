// The time readings every poll takes without a lock: a seqlocked value is never seen torn, and
// machine time never runs backwards while another thread changes the speedup under it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/bios_clock.h"
#include "platform/clock.h"
#include "platform/seqlock.h"
#include "support/manual_clock.h"

namespace {

// Four words that a writer always sets alike: a reader that saw half of one write and half of
// the next would find them different.
struct Quad {
    uint64_t a, b, c, d;
};

TEST(SeqLocked, ReadersNeverSeeAHalfWrittenValue) {
    platform::SeqLocked<Quad> value(Quad{0, 0, 0, 0});
    std::atomic<bool> done{false};
    std::atomic<uint64_t> torn{0}, reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            uint64_t last = 0;
            while (!done.load()) {
                const Quad q = value.load();
                if (q.a != q.b || q.b != q.c || q.c != q.d || q.a < last) ++torn;
                last = q.a;
                ++reads;
            }
        });
    }
    for (uint64_t i = 1; i <= 200'000; ++i) value.store(Quad{i, i, i, i});
    // Let the readers look at the last value too, however the threads were scheduled.
    while (reads.load() < 1000) std::this_thread::yield();
    done = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn.load(), 0u);
    EXPECT_EQ(value.load().d, 200'000u);
}

TEST(SeqLocked, UpdateSeesTheValueItReplaces) {
    platform::SeqLocked<Quad> value(Quad{1, 2, 3, 4});
    value.update([](Quad q) {
        q.d += q.a;
        return q;
    });
    const Quad q = value.load();
    EXPECT_EQ(q.a, 1u);
    EXPECT_EQ(q.d, 5u);
}

TEST(ScaledClock, MachineTimeNeverRunsBackwardsWhileTheSpeedupChanges) {
    platform::ScaledClock clock(1000.0);
    std::atomic<bool> done{false};
    std::atomic<uint64_t> backwards{0};
    std::thread reader([&] {
        uint64_t last = clock.nowNs();
        while (!done.load()) {
            const uint64_t now = clock.nowNs();
            if (now < last) ++backwards;
            last = now;
        }
    });
    // From fast to slow and back: a reading taken at the old speed past the change would be
    // ahead of the first one at the new speed.
    for (int i = 0; i < 20'000; ++i) clock.setSpeedup(i % 2 ? 1e6 : 1e-3);
    done = true;
    reader.join();
    EXPECT_EQ(backwards.load(), 0u);
}

// The count read by many threads while the timer rate changes: every reading is a count of
// the day, and a thread's readings never go back. Every reading of the clock moves it on, so
// the time runs on under every reader and writer however the host schedules them; between two
// changes it moves on by ticks at either rate, and midnight stays hours of machine time away.
TEST(BiosClock, TicksReadFromOtherThreadsWhileTheRateChanges) {
    ManualClock clock;
    clock.runOnReadings();
    platform::BiosClock bios(clock);
    bios.setTicks(0);
    std::atomic<bool> done{false};
    std::atomic<uint64_t> wrong{0};
    std::atomic<int> reading{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            uint32_t last = 0;
            ++reading;
            while (!done.load()) {
                const uint32_t t = bios.ticks();
                if (t < last || t >= platform::BiosClock::kTicksPerDay) ++wrong;
                last = t;
            }
        });
    }
    // The changes start once both readers read, however late the host starts them.
    while (reading.load() < 2) std::this_thread::yield();
    for (int i = 0; i < 2000; ++i) {
        bios.setRate(i % 2 ? 18.2065 : 145.65);
        clock.advanceNs(20'000'000);  // ticks at either rate before the next change
    }
    done = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0u);
}

}  // namespace
