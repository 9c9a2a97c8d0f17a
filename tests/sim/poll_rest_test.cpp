// How long a polling host rests before a busy drive's next step: it ends early by about as much
// as rests wake late, so the host is awake before the step; one wake far out (the core was
// taken) does not make the rests after it end that much earlier; a fast drive's whole verify
// command, its start included, is one rest, and takes the drive's time to the nanosecond.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/drive.h"
#include "sim/poll_rest.h"
#include "sim/profile.h"

namespace simtest {
namespace {

// A clock whose rests take the host time asked plus a lateness the test sets (spun, so that
// the lateness is what the test says), and which notes what each rest asked for.
class LateWakingClock final : public platform::Clock {
  public:
    uint64_t nowNs() const override { return platform::hostSteadyNs(); }
    void sleepNs(uint64_t ns) override { restNs(ns); }
    void restNs(uint64_t ns) override {
        asked.push_back(ns);
        const uint64_t end = platform::hostSteadyNs() + ns + lateNs;
        while (platform::hostSteadyNs() < end) {
        }
    }
    bool restsOnTheHost() const override { return onTheHost; }
    uint64_t lateNs = 0;
    bool onTheHost = true;
    std::vector<uint64_t> asked;
};

constexpr uint64_t kUs = 1000;

TEST(PollRestTest, TheRestEndsAsEarlyAsWakesAreLateAndNoEarlier) {
    struct Case {
        const char* name;
        std::vector<uint64_t> lateUs;  // the wakes before the one looked at
        uint64_t lastLateUs;           // how late the rests have been waking lately
    };
    const Case cases[] = {
        {"steady wakes", std::vector<uint64_t>(400, 5), 5},
        {"one wake far out among steady ones",
         [] {
             std::vector<uint64_t> late(400, 5);
             late[390] = 180;
             return late;
         }(),
         5},
        {"wakes that are late every time", std::vector<uint64_t>(400, 120), 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LateWakingClock clock;
        sim::PollRest rest(clock);
        for (uint64_t late : c.lateUs) {
            clock.lateNs = late * kUs;
            rest.untilNear(200 * kUs);
        }
        clock.asked.clear();
        rest.untilNear(1000 * kUs);
        ASSERT_EQ(clock.asked.size(), 1u);
        const uint64_t endsEarly = 1000 * kUs - clock.asked[0];
        // Awake before the step even at the usual lateness, but not spinning for much more.
        EXPECT_GT(endsEarly, c.lastLateUs * kUs);
        EXPECT_LT(endsEarly, c.lastLateUs * kUs + 30 * kUs);
    }
}

// A clock whose rests are its own bookkeeping (a test's manual clock) may still take host time
// while it rests, when the host is busy: that is no late wake, and the rests after it stay as
// they were, so that the machine's events do not depend on the host.
TEST(PollRestTest, RestsOfAClockThatDoesNotRestOnTheHostLearnNothingFromTheHost) {
    LateWakingClock clock;
    clock.onTheHost = false;
    sim::PollRest rest(clock);
    rest.untilNear(1000 * kUs);
    clock.lateNs = 150 * kUs;
    for (int i = 0; i < 400; ++i) rest.untilNear(200 * kUs);
    rest.untilNear(1000 * kUs);
    ASSERT_EQ(clock.asked.size(), 402u);
    EXPECT_EQ(clock.asked.back(), clock.asked.front());
}

TEST(PollRestTest, AFastDrivesCommandIsOneRest) {
    LateWakingClock clock;
    sim::PollRest rest(clock);
    rest.untilNear(1200 * kUs);  // 256 sectors at 125 MB/s and the command overhead
    ASSERT_EQ(clock.asked.size(), 1u);
    EXPECT_GT(clock.asked[0], 1000 * kUs);
    EXPECT_LT(clock.asked[0], 1200 * kUs);
}

TEST(PollRestTest, AVerifyRestsThroughItsStartAndTakesTheDrivesTime) {
    sim::Profile profile;
    std::string error;
    ASSERT_TRUE(
        sim::parseProfile("[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
                          "[drive primary master]\nsectors 1000000\nzones 125\n"
                          "overhead 0.1\n",
                          &profile, &error))
        << error;
    LateWakingClock clock;
    auto drive = sim::Drive::create(profile.drives.at(0), clock, &error);
    ASSERT_TRUE(drive) << error;
    // 256 sectors from LBA 0, where the heads are: the overhead, then 4096 ns a sector.
    constexpr uint64_t kCommandNs = 100'000 + 256 * 4096;
    drive->writeRegister(sim::reg::kCount, 0);
    for (unsigned r : {sim::reg::kLbaLow, sim::reg::kLbaMid, sim::reg::kLbaHigh})
        drive->writeRegister(r, 0);
    drive->writeRegister(sim::reg::kDevice, 0xE0);
    drive->writeCommand(0x40);
    uint8_t status;
    while ((status = drive->readStatus(true)) & 0x80) {
    }
    EXPECT_EQ(status, 0x50);
    EXPECT_EQ(drive->commandTimeNs(), kCommandNs);
    ASSERT_EQ(clock.asked.size(), 1u);
    EXPECT_GT(clock.asked[0], kCommandNs / 2);
    EXPECT_LT(clock.asked[0], kCommandNs);
}

}  // namespace
}  // namespace simtest
