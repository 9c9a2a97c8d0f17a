// A host polling a busy drive: the status read rests the host thread while the drive's next step
// is far ahead, never past it, and never moves machine time itself; the drive's own command time
// is what its timing gave, however late the host looked.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "sim/drive.h"
#include "sim/profile.h"
#include "sim_fixture.h"
#include "support/manual_clock.h"

namespace simtest {
namespace {

using BusyPollTest = SimFixture;

// Status reads until BSY clears on the primary master, at most `machineNs` of machine time.
uint64_t readsUntilReady(uint64_t machineNs, uint8_t* last = nullptr) {
    platform::Clock& clock = platform::machine().clock();
    const uint64_t end = clock.nowNs() + machineNs;
    uint64_t reads = 0;
    uint8_t s;
    do {
        s = inportb(0x1F7);
        ++reads;
    } while ((s & 0x80) && clock.nowNs() < end);
    if (last) *last = s;
    return reads;
}

// On the manual clock a poll that spins reads the status once a reading step, a thousand
// times a millisecond; resting, once a slice and then once a step over the last fraction of
// a millisecond that it polls as before, so that the end is seen at once.
constexpr uint64_t kFewReads = 1'000;

TEST_F(BusyPollTest, APollOnALongCommandRestsAndSeesItsEndOnTime) {
    bootOnManualClock(quickDrive("overhead 200"));  // READ VERIFY takes 200 ms, nothing else
    const uint64_t issued = pc().clock().nowNs();
    issue28(0x1F0, 0x40, 10, 1);
    uint8_t status = 0;
    const uint64_t reads = readsUntilReady(30'000'000'000, &status);
    const uint64_t seen = pc().clock().nowNs() - issued;
    EXPECT_EQ(status, 0x50);
    EXPECT_LT(reads, kFewReads);
    EXPECT_GE(seen, 200'000'000u);                  // never before the drive is done
    EXPECT_LT(seen, 200'000'000u + kSeenWithinNs);  // nor long after
    EXPECT_EQ(drive().commandTimeNs(), 200'000'000u);
}

// A drive that waits on the host changes nothing by itself: the poll rests whole slices.
TEST_F(BusyPollTest, ADriveThatWaitsOnTheHostRestsThePoll) {
    struct Case {
        const char* name;
        const char* extra;
        bool holdReset;
    };
    for (const Case& c :
         {Case{"stays busy", "fault busy command 40", false}, Case{"SRST held", "", true}}) {
        bootOnManualClock(quickDrive(c.extra));
        if (c.holdReset) {
            outportb(0x3F6, 0x04);
        } else {
            issue28(0x1F0, 0x40, 10, 1);
        }
        uint8_t status = 0;
        const uint64_t reads = readsUntilReady(200'000'000, &status);
        EXPECT_EQ(status & 0x80, 0x80) << c.name;
        EXPECT_LT(reads, kFewReads) << c.name;
        outportb(0x3F6, 0x04);
        outportb(0x3F6, 0x00);
        EXPECT_EQ(waitReady() & 0x80, 0) << c.name << ": the reset ends it";
    }
}

TEST(BusyPollOnAHandMovedClock, StatusReadsNeverMoveTime) {
    sim::Profile profile;
    std::string error;
    ASSERT_TRUE(sim::parseProfile(quickDrive("overhead 50"), &profile, &error)) << error;
    ManualClock clock(1'000'000);
    auto drive = sim::Drive::create(profile.drives.at(0), clock, &error);
    ASSERT_TRUE(drive) << error;
    drive->writeRegister(sim::reg::kCount, 1);
    drive->writeRegister(sim::reg::kDevice, 0xE0);
    drive->writeCommand(0x40);
    const uint64_t before = clock.nowNs();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(drive->readStatus(false) & 0x80, 0x80) << i;
    EXPECT_EQ(clock.nowNs(), before);
    clock.advanceNs(49'999'999);
    EXPECT_EQ(drive->readStatus(true) & 0x80, 0x80);
    clock.advanceNs(1);
    EXPECT_EQ(drive->readStatus(true), 0x50);
}

TEST_F(BusyPollTest, CommandTimeCountsTheDriveNotTheHost) {
    bootOnManualClock(quickDrive("overhead 5"));
    for (int i = 0; i < 2; ++i) {
        issue28(0x1F0, 0x40, 10, 1);
        pc().clock().sleepNs(40'000'000);  // the host looks long after the drive is done
        EXPECT_EQ(waitReady(), 0x50);
    }
    // A command that a reset ends did not end by itself: it adds nothing.
    issue28(0x1F0, 0x40, 10, 1);
    outportb(0x3F6, 0x04);
    outportb(0x3F6, 0x00);
    waitReady();
    EXPECT_EQ(drive().commandTimeNs(), 10'000'000u);
}

}  // namespace
}  // namespace simtest
