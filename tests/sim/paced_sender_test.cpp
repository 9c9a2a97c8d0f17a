// The line's far end hands bytes over at the character time in machine time, and can be taken
// down while a byte is on its way even with machine time nearly frozen.
#include "sim/paced_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "platform/clock.h"
#include "platform/pic.h"

namespace {

TEST(PacedSender, StopsAtOnceWhileAByteWaitsForItsCharacterTime) {
    platform::ScaledClock clock(1e-6);  // one character time at 9600 baud: about 17 host minutes
    platform::Pic pic;
    platform::Uart16550 uart(0x3F8, 4, pic);
    auto sender = std::make_unique<sim::PacedSender>(clock);
    sender->connect(&uart);
    sender->send("x");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(uart.receiveRoom(), platform::Uart16550::kFifoSize);
    auto stopped = std::async(std::launch::async, [&sender] { sender.reset(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the sender waited out the character time";
    EXPECT_EQ(uart.receiveRoom(), platform::Uart16550::kFifoSize);  // nothing delivered late
}

TEST(PacedSender, ACharacterTimeFollowsAChangeOfTheTimeScale) {
    platform::ScaledClock clock(1e-6);
    platform::Pic pic;
    platform::Uart16550 uart(0x3F8, 4, pic);
    sim::PacedSender sender(clock);
    sender.connect(&uart);
    sender.setBaud(9600);
    const uint64_t start = clock.nowNs();
    sender.send("ab");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clock.setSpeedup(1000);  // the two bytes now take about 2 µs of host time
    ASSERT_TRUE(sender.waitDrained(30000));
    EXPECT_EQ(uart.receiveRoom(), platform::Uart16550::kFifoSize - 2);
    EXPECT_GE(clock.nowNs() - start, 2 * 10'000'000'000ull / 9600);
}

}  // namespace
