// What the program gets from its PC besides ports: software interrupts, the time-stamp counter,
// the millisecond delay, the speaker and the keyboard poll.
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <thread>

#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform_fixtures.h"

namespace {

using platform::CpuRegs;

class PcCalls : public ::testing::Test {
  protected:
    void SetUp() override { platform::setMachine(&machine_); }
    platform_test::TestMachine machine_;
};

TEST_F(PcCalls, MachineIsTheCurrentOne) {
    EXPECT_TRUE(platform::hasMachine());
    EXPECT_EQ(&platform::machine(), &machine_);
    EXPECT_EQ(platform::currentBus, &machine_.bus());
}

TEST_F(PcCalls, NoWindowsUnderneath) {
    CpuRegs r;
    r.ax = 0x160A;
    int86(0x2F, r);
    EXPECT_EQ(r.ax, 0x160A);  // Windows would have answered AX = 0
}

TEST_F(PcCalls, UnknownInterruptsLeaveTheRegisters) {
    for (auto [number, ax] : std::vector<std::pair<int, uint16_t>>{
             {0x2F, 0x1234}, {0x21, 0x3000}, {0x1A, 0x0700}, {0x10, 0x0003}}) {
        CpuRegs r;
        r.ax = ax;
        r.bx = 0x5555;
        r.cx = 0x6666;
        r.dx = 0x7777;
        r.es = 0x8888;
        int86(number, r);
        EXPECT_EQ(r.ax, ax);
        EXPECT_EQ(r.bx, 0x5555);
        EXPECT_EQ(r.cx, 0x6666);
        EXPECT_EQ(r.dx, 0x7777);
        EXPECT_EQ(r.es, 0x8888);
    }
}

TEST_F(PcCalls, DelayAndTimeStampCounterFollowTheMachineClock) {
    const uint64_t before = rdtsc();
    const uint32_t ticks = biosTicks();
    delay(1000);
    EXPECT_EQ(rdtsc() - before, 1'000'000'000u);
    const uint32_t later = biosTicks();
    EXPECT_TRUE(later - ticks == 18 || later - ticks == 19) << later - ticks;
}

TEST_F(PcCalls, SpeakerToneIsRecordedWithItsTime) {
    sound(880);
    delay(250);
    nosound();
    EXPECT_EQ(machine_.speaker().currentHz(), 0u);
    const auto history = machine_.speaker().history();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].hz, 880u);
    EXPECT_EQ(history[1].hz, 0u);
    EXPECT_EQ(history[1].atNs - history[0].atNs, 250'000'000u);
    machine_.speaker().clearHistory();
    EXPECT_TRUE(machine_.speaker().history().empty());
}

class ScriptedKeys final : public platform::KeySource {
  public:
    bool keyWaiting() override { return !keys.empty(); }
    int readKey() override {
        const int key = keys.front();
        keys.pop_front();
        return key;
    }
    std::deque<int> keys;
};

TEST_F(PcCalls, KeyboardPollGoesToTheKeySource) {
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(getch(), -1);  // no keyboard: no key, and no waiting for ever
    ScriptedKeys keys;
    keys.keys = {0x1B, 0, 0x3B};  // Esc, then F1 as 0 and its scan code
    platform::setKeySource(&keys);
    EXPECT_EQ(platform::keySource(), &keys);
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(getch(), 0x1B);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 0x3B);
    EXPECT_EQ(kbhit(), 0);
    platform::setKeySource(nullptr);
}

TEST_F(PcCalls, InterruptFlagThroughTheLibraryCalls) {
    disable();
    EXPECT_FALSE(machine_.pic().interruptsEnabled());
    enable();
    EXPECT_TRUE(machine_.pic().interruptsEnabled());
}

TEST(ScaledClock, MachineTimeRunsAtTheSpeedupAndStaysContinuous) {
    platform::ScaledClock clock(1000.0);
    const uint64_t start = clock.nowNs();
    clock.sleepNs(2'000'000'000);  // 2 s of machine time: about 2 ms of host time
    const uint64_t slept = clock.nowNs() - start;
    EXPECT_GE(slept, 2'000'000'000u);
    clock.setSpeedup(1.0);
    const uint64_t afterChange = clock.nowNs();
    EXPECT_GE(afterChange, start + slept);
    EXPECT_DOUBLE_EQ(clock.speedup(), 1.0);
    const uint64_t hostBefore = platform::hostSteadyNs();
    clock.sleepNs(1'000'000);
    EXPECT_GE(platform::hostSteadyNs() - hostBefore, 1'000'000u);
}

// A sleeper that started while machine time nearly stood still (a second of it would be eleven
// days of host time) ends soon after the time is sped up, with the second passed in machine time.
TEST(ScaledClock, ANewSpeedupWakesASleeperThatSleepsTheRestAtTheNewSpeed) {
    platform::ScaledClock clock(1e-6);
    const uint64_t start = clock.nowNs();
    auto slept = std::async(std::launch::async, [&clock] { clock.sleepNs(1'000'000'000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(slept.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    clock.setSpeedup(1e6);
    ASSERT_EQ(slept.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the sleeper kept the old speed";
    EXPECT_GE(clock.nowNs() - start, 1'000'000'000u);
    EXPECT_EQ(clock.hostNsFor(2'000'000), 2u);  // 2 ms of machine time at a million times
}

}  // namespace
