/*
 * Checks how the timer model builds the channel 0 divisor from bytes written to ports 40h and 43h,
 * and when it reports a new rate. Further tests check the rate in hertz and the count read back
 * while a hand-moved clock advances.
 */
#include "platform/pit.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform_fixtures.h"

namespace {

using platform::Pit;

// One sequence of port writes, the divisor it must leave, and how many times the rate listener
// must have been called by then.
struct DivisorCase {
    const char* name;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    uint32_t divisor;
    int notifications;
};

class PitDivisor : public ::testing::TestWithParam<DivisorCase> {};

TEST_P(PitDivisor, DecodesTheChannel0Divisor) {
    const DivisorCase& c = GetParam();
    Pit pit;
    std::vector<double> rates;
    pit.setRateListener([&](double hz) { rates.push_back(hz); });
    for (auto [port, value] : c.writes) pit.out8(port, value);
    EXPECT_EQ(pit.channel0Divisor(), c.divisor);
    ASSERT_EQ(static_cast<int>(rates.size()), c.notifications);
    if (!rates.empty()) {
        EXPECT_DOUBLE_EQ(rates.back(), Pit::kInputHz / c.divisor);
    }
}

// Control words 36h, 16h and 26h set channel 0 to low then high, low only and high only; 96h
// addresses channel 2. A new control word drops a pending low byte, so 99h is lost and 9Ch, 2Eh
// give 2E9Ch. The latch command 00h does not, so the 40h after it still completes 4000h.
INSTANTIATE_TEST_SUITE_P(
    Writes, PitDivisor,
    ::testing::Values(
        DivisorCase{"PowerOn", {}, 65536, 0},
        DivisorCase{"LowThenHigh2000h", {{0x40, 0x00}, {0x40, 0x20}}, 0x2000, 1},
        DivisorCase{
            "ZeroMeans65536", {{0x40, 0x00}, {0x40, 0x20}, {0x40, 0x00}, {0x40, 0x00}}, 65536, 2},
        DivisorCase{"LowByteAloneWaitsForHigh", {{0x40, 0x34}}, 65536, 0},
        DivisorCase{"ControlWordRestartsLowHigh",
                    {{0x40, 0x99}, {0x43, 0x36}, {0x40, 0x9C}, {0x40, 0x2E}},
                    0x2E9C,
                    1},
        DivisorCase{"LowOnlyAccess", {{0x43, 0x16}, {0x40, 0x80}}, 0x0080, 1},
        DivisorCase{"HighOnlyAccess", {{0x43, 0x26}, {0x40, 0x10}}, 0x1000, 1},
        DivisorCase{"OtherChannelsIgnored", {{0x43, 0x96}, {0x42, 0x05}, {0x40, 0x00}}, 65536, 0},
        DivisorCase{
            "LatchCommandKeepsMode", {{0x40, 0x00}, {0x43, 0x00}, {0x40, 0x40}}, 0x4000, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pit, ChannelRatesOfTheTwoDivisorsTheProgramUses) {
    Pit pit;
    // The input clock is about 1.193 MHz: divided by 65536 it gives 18.2 Hz, and by 2000h 145.7
    // Hz.
    EXPECT_NEAR(pit.channel0Hz(), 18.2065, 0.0001);
    pit.out8(0x40, 0x00);
    pit.out8(0x40, 0x20);
    EXPECT_NEAR(pit.channel0Hz(), 145.652, 0.001);
}

TEST(Pit, CounterCountsDownOnTheMachineClockAndLatches) {
    ManualClock clock;
    Pit pit;
    pit.setClock(&clock);
    pit.out8(0x43, 0x34);
    pit.out8(0x40, 0x00);
    pit.out8(0x40, 0x10);      // divisor 1000h
    clock.sleepNs(1'000'000);  // 1 ms = 1193 input clocks
    pit.out8(0x43, 0x00);      // latch
    clock.sleepNs(1'000'000);  // the latched value does not move
    const unsigned low = pit.in8(0x40);
    const unsigned high = pit.in8(0x40);
    EXPECT_EQ(high << 8 | low, 0x1000u - 1193u);
    // After the latched value was read the count is live again.
    const unsigned liveLow = pit.in8(0x40);
    const unsigned liveHigh = pit.in8(0x40);
    // Both milliseconds count now: 4096 - 2386 = 1710. The clock stands still between the two
    // reads, so both bytes belong to the same count.
    EXPECT_EQ(liveHigh << 8 | liveLow, 0x1000u - 2386u);
}

}  // namespace
