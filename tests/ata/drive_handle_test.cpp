#include "ata/drive_handle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ata/ata_wait.h"
#include "ata/bsy_wait_prompt.h"
#include "ata/fake_channel_test.h"
#include "ata/scripted_keys.h"
#include "ata/task_file.h"
#include "ata/tsc_stopwatch.h"
#include "platform/pc.h"
#include "sim/profile.h"
#include "sim/virtual_pc.h"

namespace {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

class DriveHandleTest : public FakeChannelTest {
  protected:
    DriveHandleTest() = default;
    explicit DriveHandleTest(AtaTestMachine::OnManualClock onManualClock)
        : FakeChannelTest(onManualClock) {}
    DriveHandle handle_{Channel{}, machine_};
};

TEST_F(DriveHandleTest, TaskFilesGoOutInTheirRegisterOrder) {
    Channel slave;
    slave.deviceBit = ata_device::kSlave;
    struct Case {
        const char* name;
        TaskFile file;
        Channel ports;
        Writes expected;
    } cases[] = {
        {"28-bit LBA, master",
         TaskFile::lba28(0x40, 0x0ABCDEF1, 0, 0x11),
         Channel{},
         {{0x171, 0x11},
          {0x172, 0x00},
          {0x173, 0xF1},
          {0x174, 0xDE},
          {0x175, 0xBC},
          {0x176, 0xEA},
          {0x177, 0x40}}},
        {"28-bit LBA, slave: the device bit joins device/head",
         TaskFile::lba28(0x20, 0x00000102, 1),
         slave,
         {{0x171, 0x00},
          {0x172, 0x01},
          {0x173, 0x02},
          {0x174, 0x01},
          {0x175, 0x00},
          {0x176, 0xF0},
          {0x177, 0x20}}},
        {"48-bit: each HOB byte before its register's low byte",
         TaskFile::lba48(0x42, 0x123456789ABCull, 0x0201, 0x0403),
         slave,
         {{0x171, 0x04},
          {0x171, 0x03},
          {0x172, 0x02},
          {0x172, 0x01},
          {0x173, 0x56},
          {0x174, 0x34},
          {0x175, 0x12},
          {0x173, 0xBC},
          {0x174, 0x9A},
          {0x175, 0x78},
          {0x176, 0xF0},
          {0x177, 0x42}}},
        {"a command block as it stands",
         TaskFile::of(CommandBlock{{1, 2, 3, 4, 5, 0xA0, ata_cmd::kIdentifyDevice}}),
         Channel{},
         {{0x171, 1},
          {0x172, 2},
          {0x173, 3},
          {0x174, 4},
          {0x175, 5},
          {0x176, 0xA0},
          {0x177, 0xEC}}},
    };
    for (const Case& c : cases) {
        drive_.writes.clear();
        DriveHandle handle(c.ports, machine_);
        handle.issue(c.file);
        EXPECT_EQ(drive_.commandBlockWrites(), c.expected) << c.name;
    }
}

TEST_F(DriveHandleTest, TheCurrentHandleFollowsTheChannelAsItChanges) {
    // One handle for the program, whose ports are changed in place (the channel choice).
    DriveHandle& current = currentDrive();
    EXPECT_EQ(&current, &currentDrive());
    EXPECT_TRUE(current.current());
    EXPECT_FALSE(handle_.current());
    FakeAtaChannel primary{0x1F0, 0x3F6};
    primary.attachTo(machine_.bus());
    current.ports() = Channel::at(0x1F0, 0x3F6, ata_device::kSlave);
    current.issue(TaskFile::lba28(0x40, 7, 1));
    EXPECT_TRUE(drive_.writes.empty());
    ASSERT_EQ(primary.commandBlockWrites().size(), 7u);
    EXPECT_EQ(primary.commandBlockWrites()[5], std::make_pair(uint16_t{0x1F6}, uint8_t{0xF0}));
}

TEST_F(DriveHandleTest, StatusErrorAndErrAfterACommand) {
    handle_.writeRegister(ata_port::kFeatures, ata_error::kAbrt);  // the fake reads it back
    drive_.readyStatus = 0x50;
    EXPECT_EQ(handle_.status(), 0x50);
    EXPECT_FALSE(handle_.endedWithErr());
    drive_.readyStatus = 0x51;
    EXPECT_TRUE(handle_.endedWithErr());
    EXPECT_EQ(handle_.error(), ata_error::kAbrt);
}

TEST(LbaRulesTest, EachRuleAtTheAddressLimits) {
    constexpr uint64_t k28 = kLba28Limit;
    struct Case {
        uint64_t lba;
        uint32_t count;
        bool fromStart, forBlockWithoutBox, addressable;
    } cases[] = {
        {0, 256, false, false, true},
        {k28 - 256, 256, false, false, true},  // the last whole block below 2^28
        {k28 - 255, 256, false, true, true},   // a block that crosses 2^28
        {k28 - 1, 1, false, false, true},
        {k28 - 1, 2, false, true, true},
        {k28, 1, true, true, true},
        {kLba48Limit - 1, 1, true, true, true},
        {kLba48Limit, 1, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lba48FromStart(c.lba), c.fromStart) << c.lba;
        EXPECT_EQ(lba48ForBlock(false, c.lba, c.count), c.forBlockWithoutBox) << c.lba;
        EXPECT_TRUE(lba48ForBlock(true, c.lba, c.count)) << c.lba;
        EXPECT_EQ(lbaAddressable(c.lba), c.addressable) << c.lba;
        // The box alone decides, even for an address only the 48-bit form reaches.
        EXPECT_FALSE(lba48Chosen(false)) << c.lba;
        EXPECT_TRUE(lba48Chosen(true)) << c.lba;
    }
}

// The "Ожидание BSY" dialog's answer, and how often it was asked.
struct Prompt {
    static inline BsyWaitChoice answer = BsyWaitChoice::kAbandon;
    static inline int asked = 0;
    static BsyWaitChoice ask(unsigned, DriveWaitFor) {
        ++asked;
        return answer;
    }
};

// The waits' point is the order of events: on the manual clock a limit is reached after the
// machine time it names, however busy the host is.
class DriveWaitTest : public DriveHandleTest {
  protected:
    DriveWaitTest() : DriveHandleTest(AtaTestMachine::OnManualClock{}) {}
    void SetUp() override {
        DriveHandleTest::SetUp();
        Prompt::asked = 0;
        previous_ = setBsyWaitPrompt(&Prompt::ask);
    }
    void TearDown() override { setBsyWaitPrompt(previous_); }
    BsyWaitPrompt previous_ = nullptr;
};

TEST_F(DriveWaitTest, ReadyAndTimedOut) {
    drive_.busyReads = 20;
    EXPECT_EQ(handle_.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(50), EscStops::kNo),
              WaitResult::kReady);
    drive_.drqWords = 1;
    EXPECT_EQ(handle_.wait(DriveCondition::kDataRequest, WaitDeadline::none(), EscStops::kNo),
              WaitResult::kReady);
    drive_.busyReads = FakeAtaChannel::kEndless;
    const uint32_t start = biosTicks();
    EXPECT_EQ(handle_.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(3), EscStops::kEachTick),
              WaitResult::kTimedOut);
    EXPECT_EQ(ticksSince(start), 3u);  // ended in the tick the limit was reached
    const size_t reads = drive_.statusReads;
    EXPECT_EQ(handle_.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(0), EscStops::kNo),
              WaitResult::kTimedOut);
    EXPECT_EQ(drive_.statusReads, reads);  // a deadline of 0 does not look
    EXPECT_EQ(Prompt::asked, 0);
}

TEST_F(DriveWaitTest, EscStopsTheWaitsThatAskForIt) {
    ScriptedKeys keys(true);  // the waits take Esc from among the keys
    drive_.busyReads = FakeAtaChannel::kEndless;
    keys.press('a');
    keys.press(27);
    EXPECT_EQ(handle_.wait(DriveCondition::kNotBusy, WaitDeadline::none(), EscStops::kEachPoll),
              WaitResult::kEsc);
    EXPECT_EQ(keys.left(), 0u);  // the other key was read and dropped
    keys.press('b');
    keys.press(27);
    EXPECT_EQ(
        handle_.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(1000), EscStops::kEachTick),
        WaitResult::kEsc);
    EXPECT_EQ(keys.left(), 1u);  // the other key stays for the program
    keys.press(27);
    EXPECT_EQ(handle_.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(3), EscStops::kNo),
              WaitResult::kTimedOut);
    EXPECT_EQ(keys.left(), 2u);
}

// The wait with a call once a tick, as a window that shows the time gone uses it: each call
// sees a tick count of its own, Esc is asked on every poll, and nothing is called once the
// condition holds.
TEST_F(DriveWaitTest, ACallOnceATickUntilEscOrReady) {
    struct Case {
        const char* name;
        bool pressEsc;  // at the third call; else the drive gets ready then
        WaitResult result;
    } cases[] = {
        {"Esc ends it before another call", true, WaitResult::kEsc},
        {"a drive that gets ready ends it", false, WaitResult::kReady},
    };
    for (const Case& c : cases) {
        ScriptedKeys keys;
        drive_.busyReads = FakeAtaChannel::kEndless;
        drive_.statusReads = 0;
        std::vector<uint32_t> calledAt;
        const WaitTick eachTick = [&] {
            calledAt.push_back(biosTicks());
            if (calledAt.size() < 3) return;
            if (c.pressEsc) {
                keys.press(27);
            } else {
                drive_.busyReads = 0;
            }
        };
        EXPECT_EQ(handle_.wait(DriveCondition::kNotBusy, WaitDeadline::none(), EscStops::kEachPoll,
                               eachTick),
                  c.result)
            << c.name;
        ASSERT_EQ(calledAt.size(), 3u) << c.name;
        EXPECT_NE(calledAt[0], calledAt[1]) << c.name;
        EXPECT_NE(calledAt[1], calledAt[2]) << c.name;
        EXPECT_GT(drive_.statusReads, calledAt.size()) << c.name;  // not a call a poll
        EXPECT_EQ(keys.left(), 0u) << c.name;
    }
    EXPECT_EQ(Prompt::asked, 0);
}

TEST_F(DriveWaitTest, GivenUpInTheDialog) {
    configRecord.bsyTimeout = 0;  // the dialog at once
    drive_.busyReads = FakeAtaChannel::kEndless;
    Prompt::answer = BsyWaitChoice::kAbandon;
    EXPECT_EQ(handle_.waitOrAsk(DriveCondition::kNotBusy), WaitResult::kGivenUp);
    EXPECT_EQ(handle_.waitNotBusyAskingEachWindow(), WaitResult::kGivenUp);
    EXPECT_EQ(Prompt::asked, 2);
    // Waiting on lets a drive that finishes later end ready.
    Prompt::answer = BsyWaitChoice::kWaitOn;
    drive_.busyReads = 5;
    EXPECT_EQ(handle_.waitOrAsk(DriveCondition::kNotBusy), WaitResult::kReady);
    EXPECT_EQ(Prompt::asked, 3);
    // The surface's wait asks again after every window: with a time-out of 0 each window is one
    // look at the drive.
    drive_.busyReads = 3;
    EXPECT_EQ(handle_.waitNotBusyAskingEachWindow(), WaitResult::kReady);
    EXPECT_EQ(Prompt::asked, 6);
}

TEST_F(DriveWaitTest, TheOldWaitsKeepTheirReturnValues) {
    configRecord.bsyTimeout = 0;
    drive_.busyReads = FakeAtaChannel::kEndless;
    Prompt::answer = BsyWaitChoice::kAbandon;
    EXPECT_EQ(ataWaitNotBusy(), 0);
    EXPECT_EQ(ataWaitDrq(), 0);
    EXPECT_EQ(ataWaitNotBusyTicks(2), 1);
    configRecord.bsyTimeout = 10;
    drive_.busyReads = 0;
    EXPECT_EQ(ataWaitNotBusy(), 1);
    EXPECT_EQ(ataWaitNotBusyTicks(2), 0);
    EXPECT_EQ(ataWaitNotBusyMs(1000.0), 0);
}

// A job's handle on a thread of its own: the program's keyboard and the "Ожидание BSY" dialog
// are not its own. Its waits end at the BSY time-out, and where Esc would end them its stop
// flag does; an Esc the program has not read yet stays in the buffer.
TEST_F(DriveWaitTest, AnUnattendedHandleAsksNothingAndStopsOnItsFlag) {
    using Call = WaitResult (*)(DriveHandle&);
    struct Case {
        const char* name;
        unsigned bsyTimeout;
        bool stop;
        Call call;
        WaitResult result;
    } cases[] = {
        {"the time-out of a wait that asks", 0, false,
         [](DriveHandle& h) { return h.waitOrAsk(DriveCondition::kNotBusy); },
         WaitResult::kTimedOut},
        {"the time-out of a DRQ wait that asks", 0, false,
         [](DriveHandle& h) { return h.waitOrAsk(DriveCondition::kDataRequest); },
         WaitResult::kTimedOut},
        {"the time-out of the surface's wait", 0, false,
         [](DriveHandle& h) { return h.waitNotBusyAskingEachWindow(); }, WaitResult::kTimedOut},
        {"the stop of a wait that asks", 9999, true,
         [](DriveHandle& h) { return h.waitOrAsk(DriveCondition::kNotBusy); }, WaitResult::kEsc},
        {"the stop of the surface's wait", 9999, true,
         [](DriveHandle& h) { return h.waitNotBusyAskingEachWindow(); }, WaitResult::kEsc},
        {"the stop of a wait that asks each poll", 9999, true,
         [](DriveHandle& h) {
             return h.wait(DriveCondition::kNotBusy, WaitDeadline::none(), EscStops::kEachPoll);
         },
         WaitResult::kEsc},
        {"a wait without Esc is not stopped", 9999, true,
         [](DriveHandle& h) {
             return h.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(3), EscStops::kNo);
         },
         WaitResult::kTimedOut},
    };
    ScriptedKeys keys(true);
    keys.press(27);
    for (const Case& c : cases) {
        configRecord.bsyTimeout = static_cast<uint16_t>(c.bsyTimeout);
        std::atomic<bool> stop{c.stop};
        DriveHandle job(Channel{}, machine_);
        job.runUnattended(&stop);
        EXPECT_TRUE(job.unattended());
        drive_.busyReads = FakeAtaChannel::kEndless;
        EXPECT_EQ(c.call(job), c.result) << c.name;
        EXPECT_EQ(keys.left(), 1u) << c.name;
    }
    EXPECT_EQ(Prompt::asked, 0);
    // The program's handle on the same drive still asks.
    configRecord.bsyTimeout = 0;
    Prompt::answer = BsyWaitChoice::kAbandon;
    EXPECT_EQ(handle_.waitOrAsk(DriveCondition::kNotBusy), WaitResult::kGivenUp);
    EXPECT_EQ(Prompt::asked, 1);
}

// Esc between commands is a matter of the handle that runs such a job: a write on a job's
// thread leaves the program's waits on its own handle taking Esc as ever, and on the job's
// handle neither Esc nor the stop flag cuts a command short; only the BSY time-out ends it.
TEST_F(DriveWaitTest, EscBetweenCommandsHoldsOnlyTheHandleItIsMadeFor) {
    configRecord.bsyTimeout = 1;
    drive_.busyReads = FakeAtaChannel::kEndless;
    Prompt::answer = BsyWaitChoice::kAbandon;
    ScriptedKeys keys(true);
    std::atomic<bool> stop{true};
    DriveHandle job(Channel{}, machine_);
    job.runUnattended(&stop);
    {
        const AtaEscBetweenCommands jobsCommandsRunWhole(job);
        keys.press(27);
        EXPECT_EQ(handle_.waitOrAsk(DriveCondition::kNotBusy), WaitResult::kGivenUp);
        EXPECT_EQ(keys.left(), 0u);  // the program's wait took the Esc and asked
        EXPECT_EQ(Prompt::asked, 1);
        EXPECT_EQ(job.waitOrAsk(DriveCondition::kNotBusy), WaitResult::kTimedOut);
        EXPECT_EQ(job.waitOrAsk(DriveCondition::kDataRequest), WaitResult::kTimedOut);
    }
    // Without one the stop flag ends the job's wait again.
    EXPECT_EQ(job.waitOrAsk(DriveCondition::kNotBusy), WaitResult::kEsc);
    // And the program's own guard leaves its Esc in the buffer for the job to read between
    // commands: only the time-out asks.
    {
        const AtaEscBetweenCommands commandsRunWhole(handle_);
        keys.press(27);
        EXPECT_EQ(handle_.waitOrAsk(DriveCondition::kNotBusy), WaitResult::kGivenUp);
        EXPECT_EQ(keys.left(), 1u);
        EXPECT_EQ(Prompt::asked, 2);
    }
}

// Machine time that stands still unless told, counting how often it is read: the tick count
// and the time-stamp counter both read it.
class CountedClock final : public platform::Clock {
  public:
    uint64_t nowNs() const override {
        ++reads;
        if (reads == jumpAtRead) now_ += jumpNs;  // a host stall between two readings
        return now_;
    }
    void sleepNs(uint64_t ns) override { now_ += ns; }
    mutable size_t reads = 0;
    size_t jumpAtRead = 0;
    uint64_t jumpNs = 0;

  private:
    mutable uint64_t now_ = 1'000'000'000;
};

class CountedClockMachine final : public platform::Machine {
  public:
    explicit CountedClockMachine(std::unique_ptr<CountedClock> clock, bool dearTicks = false)
        : platform::Machine(std::move(clock)), dearTicks_(dearTicks) {
        platform::setMachine(this);
    }
    ~CountedClockMachine() override { platform::setMachine(nullptr); }
    const char* name() const override { return "counted clock"; }
    uint64_t readTsc() override { return clock().nowNs(); }
    bool tickReadsDear() const override { return dearTicks_; }
    std::string openAtaChannel(uint16_t, uint16_t) override { return {}; }

  private:
    bool dearTicks_;
};

// That machine with the scripted channel on its bus and a handle of its own, the settings as
// they come.
class CountedClockRig {
  public:
    explicit CountedClockRig(bool dearTicks = false)
        : CountedClockRig(std::make_unique<CountedClock>(), dearTicks) {}

    CountedClock& clock;
    CountedClockMachine machine;
    FakeAtaChannel drive{0x170, 0x376};
    DriveHandle handle;

  private:
    CountedClockRig(std::unique_ptr<CountedClock> owned, bool dearTicks)
        : clock(*owned), machine(std::move(owned), dearTicks), handle(Channel{}, machine) {
        configRecord = defaultConfigRecord();
        drive.attachTo(machine.bus());
    }
};

// A drive already there at the first status read is not timed: whatever the limit and whoever
// is asked, the wait reads the status once and neither clock; a drive that keeps the wait
// waiting is timed as before, one status read per poll.
TEST(DriveWaitClockTest, AReadyDriveIsNotTimed) {
    CountedClockRig rig;
    CountedClock& clock = rig.clock;
    FakeAtaChannel& drive = rig.drive;
    DriveHandle& handle = rig.handle;
    const WaitTick eachTick = [] {};
    struct Case {
        const char* name;
        WaitDeadline deadline;
        EscStops esc;
        bool withEachTick;
    };
    const Case cases[] = {
        {"none", WaitDeadline::none(), EscStops::kNo, false},
        {"ticks", WaitDeadline::ticks(50), EscStops::kNo, false},
        {"ticks, Esc each tick", WaitDeadline::ticks(50), EscStops::kEachTick, false},
        {"ticks, Esc each poll", WaitDeadline::ticks(50), EscStops::kEachPoll, false},
        {"ticks, a call each tick", WaitDeadline::ticks(50), EscStops::kNo, true},
        {"stopwatch", WaitDeadline::stopwatchMs(5.0, 0), EscStops::kNo, false},
    };
    for (const Case& c : cases) {
        for (DriveCondition condition : {DriveCondition::kNotBusy, DriveCondition::kDataRequest}) {
            drive.busyReads = 0;
            drive.drqWords = condition == DriveCondition::kDataRequest ? 1 : 0;
            const size_t statusReads = drive.statusReads;
            clock.reads = 0;
            const WaitResult result = c.withEachTick
                                          ? handle.wait(condition, c.deadline, c.esc, eachTick)
                                          : handle.wait(condition, c.deadline, c.esc);
            EXPECT_EQ(result, WaitResult::kReady) << c.name;
            EXPECT_EQ(drive.statusReads - statusReads, 1u) << c.name;
            EXPECT_EQ(clock.reads, 0u) << c.name;
        }
    }
    drive.busyReads = 3;
    const size_t statusReads = drive.statusReads;
    clock.reads = 0;
    EXPECT_EQ(handle.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(50), EscStops::kNo),
              WaitResult::kReady);
    EXPECT_EQ(drive.statusReads - statusReads, 4u);
    EXPECT_GE(clock.reads, 3u);
}

// A limit that passes between the first look and the first clock reading (the host stalled,
// or the machine runs a millionfold) still gets one last look: a drive that finished meanwhile
// is ready, not timed out.
TEST(DriveWaitClockTest, ALimitPassedBeforeTheFirstReadingStillLooksOnceMore) {
    CountedClockRig rig;
    CountedClock& clock = rig.clock;
    FakeAtaChannel& drive = rig.drive;
    DriveHandle& handle = rig.handle;
    for (WaitDeadline deadline : {WaitDeadline::ticks(50), WaitDeadline::stopwatchMs(5.0, 0)}) {
        drive.busyReads = 1;  // busy at the first look, done at the next
        const size_t statusReads = drive.statusReads;
        clock.reads = 0;
        clock.jumpAtRead = 2;               // the first reading after the wait's start
        clock.jumpNs = 100'000'000'000ull;  // 100 s: past either limit
        EXPECT_EQ(handle.wait(DriveCondition::kNotBusy, deadline, EscStops::kNo),
                  WaitResult::kReady);
        EXPECT_EQ(drive.statusReads - statusReads, 2u);
        drive.busyReads = FakeAtaChannel::kEndless;  // and one still busy is timed out
        clock.reads = 0;
        EXPECT_EQ(handle.wait(DriveCondition::kNotBusy, deadline, EscStops::kNo),
                  WaitResult::kTimedOut);
    }
}

// Where a tick reading costs many status reads, a tick-limited wait on a busy drive reads the
// count at the 1st, 2nd, 4th ... poll and then every 64th, not on every poll; a limit that passes
// is still seen within 64 polls. Elsewhere every poll reads it.
TEST(DriveWaitClockTest, DearTickReadingsAreSpacedOutOverThePolls) {
    for (const bool dear : {false, true}) {
        SCOPED_TRACE(dear ? "dear ticks" : "cheap ticks");
        CountedClockRig rig(dear);
        CountedClock& clock = rig.clock;
        FakeAtaChannel& drive = rig.drive;
        DriveHandle& handle = rig.handle;

        drive.busyReads = 1000;  // busy at the first look and for 999 polls after it
        clock.reads = 0;
        EXPECT_EQ(handle.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(50), EscStops::kNo),
                  WaitResult::kReady);
        EXPECT_EQ(drive.statusReads, 1001u);  // the first look, then polls 1 to 1000
        // The start, then polls 0, 1, 2, 4 ... 64 and every 64th up to the last (poll 1000).
        const size_t spaced = 1 + 8 + (1000 - 64) / 64;
        EXPECT_EQ(clock.reads, dear ? spaced : 1 + 1001u);

        drive.busyReads = FakeAtaChannel::kEndless;
        const size_t statusReads = drive.statusReads;
        clock.reads = 0;
        clock.jumpAtRead = 12;  // the reading at poll 256 (dear) or 10 finds 100 s gone
        clock.jumpNs = 100'000'000'000ull;
        EXPECT_EQ(handle.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(50), EscStops::kNo),
                  WaitResult::kTimedOut);
        // That poll takes its last look, and the wait ends there.
        EXPECT_EQ(drive.statusReads - statusReads, dear ? 1u + 256 : 1u + 10);
        clock.jumpAtRead = 0;
    }
}

// The verify passes' timed wait on a drive that answers at once reads no clock, and leaves the
// stopwatch at 0: it starts at its next reading. A drive that keeps the wait waiting is timed
// from the first status read that found it busy. Both the program's handle (whose stopwatch is
// the program's one) and a handle of its own.
TEST(DriveWaitClockTest, ATimedWaitStartsItsStopwatchOnceTheDriveIsBusy) {
    CountedClockRig rig;
    CountedClock& clock = rig.clock;
    FakeAtaChannel& drive = rig.drive;
    const uint32_t calibration = tscPer500ms;
    tscPer500ms = 500'000'000 / 16;  // the counter counts nanoseconds
    constexpr uint64_t kMs = 1'000'000;
    DriveHandle& own = rig.handle;
    DriveHandle& current = currentDrive();
    const Channel currentPorts = current.ports();
    current.ports() = Channel{};
    for (DriveHandle* handle : {&own, &current}) {
        SCOPED_TRACE(handle == &own ? "a handle of its own" : "the program's handle");
        drive.busyReads = 0;
        size_t statusReads = drive.statusReads;
        clock.reads = 0;
        EXPECT_EQ(ataWaitNotBusyMs(*handle, 5.0), WaitResult::kReady);
        EXPECT_EQ(drive.statusReads - statusReads, 1u);
        EXPECT_EQ(clock.reads, 0u);
        clock.sleepNs(3 * kMs);  // what the caller does after the command is not its time
        EXPECT_EQ(handle->stopwatchMs(), 0.0);
        clock.sleepNs(2 * kMs);
        EXPECT_DOUBLE_EQ(handle->stopwatchMs(), 2.0);
        if (handle == &current) {
            EXPECT_DOUBLE_EQ(tscElapsedMs(), 2.0);
        }

        drive.busyReads = 3;  // busy at the first look and two more
        statusReads = drive.statusReads;
        clock.reads = 0;
        clock.jumpAtRead = 2;  // the first poll after the start: 1 ms later
        clock.jumpNs = kMs;
        EXPECT_EQ(ataWaitNotBusyMs(*handle, 5.0), WaitResult::kReady);
        EXPECT_EQ(drive.statusReads - statusReads, 4u);
        EXPECT_DOUBLE_EQ(handle->stopwatchMs(), 1.0);
        clock.jumpAtRead = 0;
    }
    current.ports() = currentPorts;
    tscPer500ms = calibration;
}

// Each handle times its drive from a start of its own; only the current handle's is the
// program's stopwatch, which the timed waits of the program's thread keep using.
TEST_F(DriveWaitTest, EachHandleHasAStopwatchOfItsOwn) {
    tscStart();
    const double programStart = tscStartValue;
    handle_.pause(5);
    handle_.startStopwatch();
    EXPECT_EQ(tscStartValue, programStart);
    EXPECT_NE(handle_.stopwatchStart(), static_cast<uint32_t>(programStart));
    drive_.busyReads = FakeAtaChannel::kEndless;
    EXPECT_EQ(ataWaitNotBusyMs(handle_, 2.0), WaitResult::kTimedOut);
    EXPECT_GE(handle_.stopwatchMs(), 2.0);
    EXPECT_EQ(tscStartValue, programStart);

    DriveHandle& current = currentDrive();
    current.startStopwatch();
    EXPECT_NE(tscStartValue, programStart);
    EXPECT_EQ(current.stopwatchStart(), static_cast<uint32_t>(tscStartValue));
}

// Two drives on two channels of one virtual PC, each driven from a thread of its own through its
// own handle.
constexpr char kTwoDrives[] = R"([machine]
com1 none
[channel primary]
base 1F0
control 3F6
[channel secondary]
base 170
control 376
[drive primary master]
model "FIRST DRIVE"
sectors 200000
latency none
defect unc 5000
[drive secondary master]
model "SECOND DRIVE"
sectors 200000
latency none
defect unc 12345
defect unc 20000
)";

struct DriveRun {
    std::string model;
    std::vector<uint32_t> failedAt;  // the LBA registers after each verify that ended with ERR
    bool waitsEnded = true;
};

std::string identifyModel(DriveHandle& drive) {
    drive.issue(TaskFile::of(CommandBlock{{0, 0, 0, 0, 0, 0xA0, ata_cmd::kIdentifyDevice}}));
    const WaitDeadline deadline = WaitDeadline::ticks(1000);
    if (drive.wait(DriveCondition::kNotBusy, deadline, EscStops::kNo) != WaitResult::kReady ||
        drive.wait(DriveCondition::kDataRequest, deadline, EscStops::kNo) != WaitResult::kReady)
        return "no answer";
    std::string model;
    for (int i = 0; i < 256; ++i) {
        const uint16_t word = drive.readData16();
        if (i >= 27 && i < 47) {
            model += static_cast<char>(word >> 8);
            model += static_cast<char>(word);
        }
    }
    return model.substr(0, model.find_last_not_of(' ') + 1);
}

DriveRun runDrive(DriveHandle& drive, std::barrier<>& start) {
    DriveRun run;
    start.arrive_and_wait();
    run.model = identifyModel(drive);
    for (uint32_t lba = 0; lba < 25600; lba += 256) {
        drive.issue(TaskFile::lba28(ata_cmd::kReadVerify, lba, 0));
        if (drive.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(1000), EscStops::kNo) !=
            WaitResult::kReady) {
            run.waitsEnded = false;
            break;
        }
        if (drive.endedWithErr()) {
            run.failedAt.push_back(drive.readRegister(ata_port::kLbaLow) |
                                   drive.readRegister(ata_port::kLbaMid) << 8 |
                                   drive.readRegister(ata_port::kLbaHigh) << 16);
        }
    }
    return run;
}

TEST(DriveHandleThreadsTest, TwoHandlesOnTwoChannelsFromTwoThreads) {
    sim::Profile profile;
    std::string error;
    ASSERT_TRUE(sim::parseProfile(kTwoDrives, &profile, &error)) << error;
    auto pc = sim::VirtualPc::create(profile, &error);
    ASSERT_TRUE(pc) << error;
    pc->setTimeScale(50.0);
    Channel primary;
    primary.base = 0x1F0;
    primary.control = 0x3F6;
    primary.derivePorts();
    DriveHandle first(primary, *pc);
    DriveHandle second(Channel{}, *pc);  // 170h/376h
    std::barrier<> start(2);
    DriveRun firstRun, secondRun;
    std::thread other([&] { secondRun = runDrive(second, start); });
    firstRun = runDrive(first, start);
    other.join();
    EXPECT_EQ(firstRun.model, "FIRST DRIVE");
    EXPECT_EQ(secondRun.model, "SECOND DRIVE");
    EXPECT_TRUE(firstRun.waitsEnded);
    EXPECT_TRUE(secondRun.waitsEnded);
    EXPECT_EQ(firstRun.failedAt, (std::vector<uint32_t>{5000}));
    EXPECT_EQ(secondRun.failedAt, (std::vector<uint32_t>{12345, 20000}));
}

}  // namespace
