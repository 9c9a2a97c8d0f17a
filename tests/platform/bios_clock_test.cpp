#include "platform/bios_clock.h"

#include <gtest/gtest.h>

#include "platform/pc.h"
#include "platform_fixtures.h"

namespace {

using platform::BiosClock;
using platform::Pit;

constexpr double kNormalHz = Pit::kInputHz / 65536;  // 18.2065
constexpr double kFastHz = Pit::kInputHz / 0x2000;   // 145.65

TEST(BiosClock, CountsAtTheTimerRate) {
    struct Case {
        double hz;
        double seconds;
        uint32_t ticks;
    };
    // The count is the whole ticks elapsed, rounded down: 18.2065 Hz for 10 s is 182.07 and gives
    // 182; 145.65 Hz for 10 s is 1456.5 and gives 1456.
    for (const Case& c : {Case{kNormalHz, 10, 182}, Case{kNormalHz, 3600, 65543},
                          Case{kFastHz, 10, 1456}, Case{kFastHz, 60, 8739}}) {
        ManualClock clock;
        BiosClock bios(clock);
        bios.setRate(c.hz);
        bios.setTicks(0);
        clock.advanceSeconds(c.seconds);
        EXPECT_EQ(bios.ticks(), c.ticks) << c.hz << " Hz for " << c.seconds << " s";
    }
}

TEST(BiosClock, FrequentReadsLoseNoFractionOfATick) {
    ManualClock clock;
    BiosClock bios(clock);
    bios.setTicks(0);
    // Each millisecond is about 0.018 of a tick. If a read threw the fraction away, the count
    // would still be 0 after these ten seconds.
    for (int ms = 0; ms < 10'000; ++ms) {
        clock.sleepNs(1'000'000);
        bios.ticks();
    }
    EXPECT_EQ(bios.ticks(), 182u);
}

TEST(BiosClock, RateChangesCountPiecewise) {
    ManualClock clock;
    BiosClock bios(clock);
    bios.setTicks(0);
    clock.advanceSeconds(5);  // 91.03 at 18.2 Hz
    bios.setRate(kFastHz);    // the time so far counts at the old rate
    clock.advanceSeconds(5);  // + 728.26 at 145.65 Hz
    bios.setRate(kNormalHz);
    clock.advanceSeconds(10);  // + 182.07
    // 91.03 + 728.26 + 182.07 = 1001.36. Counting all 20 seconds at the last rate would give 364
    // instead.
    EXPECT_EQ(bios.ticks(), 1001u);
}

TEST(BiosClock, TimerProgrammedThroughPort40hSetsTheTickRate) {
    platform_test::TestMachine machine;
    platform::setMachine(&machine);
    machine.biosClock().setTicks(1000);
    // The divisor goes in low byte first: 00h then 20h makes 2000h, or 145.65 Hz, and two seconds
    // add 291 ticks.
    outportb(0x40, 0x00);
    outportb(0x40, 0x20);
    machine.manualClock().advanceSeconds(2);
    EXPECT_EQ(biosTicks(), 1000u + 291u);
    // A divisor of 0 stands for 65536 on this timer, which brings back 18.2 Hz: two more seconds
    // are 36.4 ticks.
    outportb(0x40, 0x00);
    outportb(0x40, 0x00);
    machine.manualClock().advanceSeconds(2);
    EXPECT_EQ(biosTicks(), 1000u + 291u + 36u);
    EXPECT_DOUBLE_EQ(machine.biosClock().rate(), kNormalHz);
}

TEST(BiosClock, WrapsAtMidnightAndRaisesTheFlagOnce) {
    ManualClock clock;
    BiosClock bios(clock);
    bios.setTicks(BiosClock::kTicksPerDay - 2);
    EXPECT_FALSE(bios.takeMidnightFlag());
    clock.advanceSeconds(1);  // 18 ticks: 2 before midnight, 16 after
    EXPECT_EQ(bios.ticks(), 16u);
    EXPECT_TRUE(bios.takeMidnightFlag());
    // Taking the flag clears it, so one midnight is reported to one caller.
    EXPECT_FALSE(bios.takeMidnightFlag());
}

TEST(BiosClock, MidnightThroughInt1Ah) {
    platform_test::TestMachine machine;
    machine.biosClock().setTicks(BiosClock::kTicksPerDay - 1);
    machine.manualClock().advanceSeconds(0.2);  // 3 ticks
    platform::CpuRegs r;
    r.ax = 0x0000;
    machine.int86(0x1A, r);
    EXPECT_EQ(r.al(), 1);
    // The count comes back with its high word in CX and its low word in DX. Starting one tick
    // before midnight, three ticks leave 2.
    EXPECT_EQ((uint32_t{r.cx} << 16) | r.dx, 2u);
    // The registers are cleared first, so AH is 0 again and the 0 in AL comes from the call, not
    // from the previous answer.
    machine.int86(0x1A, r = {});
    EXPECT_EQ(r.al(), 0);

    r = {};
    r.ax = 0x0100;  // set the count
    r.cx = 0x0012;
    r.dx = 0x3456;
    machine.int86(0x1A, r);
    EXPECT_EQ(machine.biosClock().ticks(), 0x123456u);
}

TEST(BiosClock, DosTimeSetAndReadBack) {
    struct Case {
        int h, m, s, c;
    };
    ManualClock clock;
    BiosClock bios(clock);
    for (const Case& t :
         {Case{0, 0, 0, 0}, Case{12, 34, 56, 0}, Case{23, 59, 59, 0}, Case{7, 5, 3, 50}}) {
        ASSERT_TRUE(bios.setDosTime(t.h, t.m, t.s, t.c));
        int h, m, s, c;
        bios.dosTime(h, m, s, c);
        EXPECT_EQ(h, t.h);
        EXPECT_EQ(m, t.m);
        EXPECT_EQ(s, t.s);
        // One tick is 5.49 hundredths: the time read back is never earlier, and within a tick.
        EXPECT_GE(c, t.c);
        EXPECT_LT(c, t.c + 6);
    }
    // The time is turned into ticks rounding up. 07:05:03.50 is 2550350 hundredths, or just over
    // 464329 ticks, so 464330 is stored; rounding down would read back earlier than the time set.
    // The 64-bit type is needed because the product is about 4 * 10^12.
    EXPECT_EQ(bios.ticks(), (uint64_t{7 * 3600 + 5 * 60 + 3} * 100 + 50) * 1573040 / 8640000 + 1);
}

TEST(BiosClock, InvalidDosTimeIsRefusedAndChangesNothing) {
    platform_test::TestMachine machine;
    machine.biosClock().setTicks(4242);
    // CH holds the hour and CL the minute, so each value has exactly one field out of range: 18h
    // is 24, 3Ch is 60.
    for (uint16_t cx : {0x1800, 0x173C}) {  // 24:00, 23:60
        platform::CpuRegs r;
        r.ax = 0x2D00;
        r.cx = cx;
        machine.int86(0x21, r);
        EXPECT_EQ(r.al(), 0xFF);
    }
    platform::CpuRegs r;
    r.ax = 0x2D00;
    r.dx = 0x3C00;  // 60 seconds
    machine.int86(0x21, r);
    EXPECT_EQ(r.al(), 0xFF);
    EXPECT_EQ(machine.biosClock().ticks(), 4242u);
}

TEST(BiosClock, Int21hTimeFunctions) {
    platform_test::TestMachine machine;
    platform::CpuRegs set;
    set.ax = 0x2D00;
    set.cx = 0x0A1E;  // 10:30
    set.dx = 0x0F00;  // 15 s
    machine.int86(0x21, set);
    EXPECT_EQ(set.al(), 0x00);
    machine.manualClock().advanceSeconds(60);
    platform::CpuRegs get;
    get.ax = 0x2C00;
    machine.int86(0x21, get);
    EXPECT_EQ(get.ch(), 10);
    EXPECT_EQ(get.cl(), 31);
    EXPECT_EQ(get.dh(), 15);
}

// Reads the RTC through INT 1Ah/02h; the host's clock may tick between the two reads, so it
// retries until both agree on the second.
void expectRtcMatches(platform::Machine& machine) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const BiosClock::RtcTime before = machine.biosClock().readRtc();
        platform::CpuRegs r;
        r.ax = 0x0200;
        // Set beforehand so that the check below proves the call clears it.
        r.carry = true;
        machine.int86(0x1A, r);
        const BiosClock::RtcTime after = machine.biosClock().readRtc();
        // Equal seconds on both sides mean the interrupt read the same time as `before`, so the
        // fields can be compared exactly.
        if (before.second != after.second) continue;
        auto bcd = [](int v) { return (v / 10) << 4 | (v % 10); };
        EXPECT_FALSE(r.carry);
        EXPECT_EQ(r.ch(), bcd(before.hour));
        EXPECT_EQ(r.cl(), bcd(before.minute));
        EXPECT_EQ(r.dh(), bcd(before.second));
        return;
    }
    ADD_FAILURE() << "the clock never held still for one second";
}

int secondsOfDay(const BiosClock::RtcTime& t) {
    return (t.hour * 60 + t.minute) * 60 + t.second;
}

// How far `later` is after `earlier`, across midnight too.
int secondsBetween(const BiosClock::RtcTime& earlier, const BiosClock::RtcTime& later) {
    // Adding a day before the remainder keeps the result from going negative: from 23:59:58 to
    // 00:00:03 is 3 - 86398 + 86400 = 5.
    return (secondsOfDay(later) - secondsOfDay(earlier) + 86400) % 86400;
}

TEST(BiosClock, RealTimeClockIsTheHostTimeInBcdAndIgnoresTheDosTime) {
    platform_test::TestMachine machine;
    expectRtcMatches(machine);
    const BiosClock::RtcTime before = machine.biosClock().readRtc();
    platform::CpuRegs set;
    set.ax = 0x2D00;
    // Five hours ahead, wrapped at 24, with the hour in CH and minute 0: hour 22 becomes 3, CX =
    // 0300h. Had the DOS time moved the real-time clock, the difference below would be over four
    // hours.
    set.cx = static_cast<uint16_t>((before.hour + 5) % 24 << 8);
    machine.int86(0x21, set);
    ASSERT_EQ(set.al(), 0);
    EXPECT_LT(secondsBetween(before, machine.biosClock().readRtc()), 5);

    machine.biosClock().setRtcOffsetSeconds(3 * 3600);
    const int shift = secondsBetween(before, machine.biosClock().readRtc());
    EXPECT_GE(shift, 3 * 3600);
    // The few seconds of slack cover the host time that passes while the test runs.
    EXPECT_LT(shift, 3 * 3600 + 5);
    expectRtcMatches(machine);
}

TEST(BiosClock, CmosClockRegistersReadTheSameClock) {
    platform_test::TestMachine machine;
    platform::setMachine(&machine);
    bool compared = false;
    for (int attempt = 0; attempt < 3 && !compared; ++attempt) {
        const BiosClock::RtcTime before = machine.biosClock().readRtc();
        // Port 70h selects a register and port 71h reads it: 4 is hours, 2 minutes, 0 seconds,
        // each in BCD.
        outportb(0x70, 0x04);
        const uint8_t hours = inportb(0x71);
        outportb(0x70, 0x82);  // NMI mask bit set: still register 2
        const uint8_t minutes = inportb(0x71);
        outportb(0x70, 0x00);
        const uint8_t seconds = inportb(0x71);
        const BiosClock::RtcTime after = machine.biosClock().readRtc();
        if (before.second != after.second) continue;
        EXPECT_EQ(hours, (before.hour / 10) << 4 | before.hour % 10);
        EXPECT_EQ(minutes, (before.minute / 10) << 4 | before.minute % 10);
        EXPECT_EQ(seconds, (before.second / 10) << 4 | before.second % 10);
        compared = true;
    }
    EXPECT_TRUE(compared) << "the clock never held still for one second";
    outportb(0x70, 0x0B);
    EXPECT_EQ(inportb(0x71), 0x02);  // 24-hour BCD
    outportb(0x70, 0x04);
    outportb(0x71, 0x99);  // the clock is not set from here
    EXPECT_NE(inportb(0x71), 0x99);
    // A second cell is written before the first is read back, so a model that merely remembers the
    // last byte written would fail.
    outportb(0x70, 0x40);  // ordinary CMOS RAM keeps what is written
    outportb(0x71, 0x5A);
    outportb(0x70, 0x41);
    outportb(0x71, 0xA5);
    outportb(0x70, 0x40);
    EXPECT_EQ(inportb(0x71), 0x5A);
}

}  // namespace
