#include "services/job_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/tsc_gate.h"
#include "support/manual_clock.h"

#include "text/cp866.h"

namespace {

struct Case {
    uint64_t elapsedMs, done, total, bytes;
    const char* expected;  // UTF-8
};

TEST(JobTimeText, ElapsedLeftAndSpeed) {
    const Case cases[] = {
        // Nothing done yet: no time left to extrapolate from.
        {0, 0, 100, kNoSpeed, "Прошло 0:00:00"},
        // A quarter done in a minute: three more minutes.
        {60000, 25, 100, kNoSpeed, "Прошло 0:01:00  Осталось 0:03:00"},
        // 120 MB in a second.
        {1000, 1, 2, 120000000, "Прошло 0:00:01  Осталось 0:00:01  120.0 МБ/с"},
        // Done: nothing left.
        {3723000, 7, 7, kNoSpeed, "Прошло 1:02:03  Осталось 0:00:00"},
        // Under a tenth of a second no speed is guessed.
        {50, 1, 10, 1000000, "Прошло 0:00:00  Осталось 0:00:00"},
        // A 48-bit count over hours does not overflow the estimate.
        {36000000, 1ull << 40, 1ull << 47, kNoSpeed, "Прошло 10:00:00  Осталось 1270:00:00"},
        // No total: no time left.
        {5000, 3, 0, kNoSpeed, "Прошло 0:00:05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp866ToUtf8(jobTimeText(c.elapsedMs, c.done, c.total, c.bytes)), c.expected)
            << c.elapsedMs << " " << c.done << "/" << c.total;
    }
}

TEST(JobTimeText, NeverWiderThanItsField) {
    const std::string line = jobTimeText(UINT64_MAX / 2, 1, UINT64_MAX, UINT64_MAX - 1);
    EXPECT_LE(line.size(), static_cast<size_t>(kJobTimeTextWidth));
}

class ClockMachine final : public platform::Machine {
  public:
    explicit ClockMachine(std::unique_ptr<platform::Clock> clock)
        : platform::Machine(std::move(clock)) {
        platform::setMachine(this);
    }
    ~ClockMachine() override { platform::setMachine(nullptr); }
    const char* name() const override { return "job time"; }
    uint64_t readTsc() override { return clock().nowNs(); }
    std::string openAtaChannel(uint16_t, uint16_t) override { return {}; }
};

// The counter answers only for a moment that surely has not come: the elapsed time read just
// before a "surely below" is below, on a clock sped up so that the seconds go by during the
// test. (The time read after it may have passed the mark: the host can stop the thread between
// the answer and the reading, and a hundredfold clock moves on meanwhile.)
TEST(JobTimeGate, SurelyBelowNeverOutrunsTheClock) {
    // The counter's rate is measured over the first tens of milliseconds of its use.
    for (int i = 0;
         i < 40 && platform::TscGate::before(platform::hostSteadyNs() + 1'000'000'000) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ClockMachine machine(std::make_unique<platform::ScaledClock>(100.0));
    JobTime time;
    uint64_t answered = 0, secondsSeen = 0, lastSecond = 0;
    const uint64_t end = platform::hostSteadyNs() + 60'000'000;
    while (platform::hostSteadyNs() < end) {
        const uint64_t ms = (time.elapsedMs() / 1000 + 1) * 1000;
        const uint64_t before = time.elapsedMs();
        const bool surely = time.surelyBelow(ms);
        const uint64_t after = time.elapsedMs();
        if (surely) {
            ++answered;
            ASSERT_LT(before, ms);
        }
        if (after / 1000 != lastSecond) ++secondsSeen;
        lastSecond = after / 1000;
    }
    EXPECT_GE(secondsSeen, 3u);
    if (platform::TscGate::usable()) {
        EXPECT_GT(answered, 0u);
    }
}

// A clock that moves only when told gives the counter nothing to go by: the clock is read.
TEST(JobTimeGate, AManualClockIsAlwaysRead) {
    auto owned = std::make_unique<ManualClock>();
    ManualClock& clock = *owned;
    ClockMachine machine(std::move(owned));
    JobTime time;
    EXPECT_FALSE(time.surelyBelow(1000));
    clock.advanceSeconds(0.5);
    EXPECT_FALSE(time.surelyBelow(1000));
    EXPECT_LT(time.elapsedMs(), 1000u);
}

}  // namespace
