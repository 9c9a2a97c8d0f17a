// The port accesses of each drive command against the shortest sequence the ATA protocols
// allow: the task file, one status read per poll (the last one of a wait also tells ERR and DRQ
// for what follows), and the data. The drive is the scripted channel: BSY for the first two
// status reads of a case (of its first command), then ready, with DRQ while it offers or wants
// data.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ata/ata_codes.h"
#include "ata/ata_operations.h"
#include "ata/drive_handle.h"
#include "ata/fake_channel_test.h"
#include "ata/identify_read.h"
#include "smart/smart_command.h"
#include "surface/speed_graph_scale.h"
#include "surface/speed_graph_scan.h"
#include "surface/speed_map.h"
#include "surface/verify_scan.h"
#include "surface/write_test.h"

namespace {

constexpr size_t kBusyReads = 2;
constexpr size_t kPolls = kBusyReads + 1;  // the BSY wait of a command

class CommandPortAccessesTest : public FakeChannelTest {};

struct NoPoints final : SpeedGraphObserver {
    void begin(int, int) override {}
    void point(const GraphPoint&) override {}
};

TEST_F(CommandPortAccessesTest, EachCommandMakesTheShortestSequence) {
    struct Case {
        const char* name;
        size_t dataWords;  // offered or wanted by the drive
        std::function<bool()> run;
        size_t taskFileWrites, statusReads;
    } cases[] = {
        // A DRQ block of 32-bit string reads, then the wait that ends the command.
        {"READ SECTORS, one sector", 256,
         [] {
             uint8_t sector[512];
             return ataReadSectors(currentDrive(), 0, sector, 1) == 1;
         },
         7, kPolls + 1},
        {"WRITE SECTORS, one sector", 256,
         [] {
             const uint8_t sector[512] = {};
             return ataWriteSector(currentDrive(), 0, sector) == 1;
         },
         7, kPolls + 1},
        // 16-bit transfers read the status before every word, as they always have.
        {"IDENTIFY DEVICE", 256,
         [] {
             IdentifyData id;
             return readIdentify(currentDrive(), id) == 1;
         },
         7, kPolls + 256},
        {"SMART READ DATA", 256,
         [] {
             uint8_t sector[512];
             return smartCommand(currentDrive(), ata_smart::kReadData, 0, 0) == 0 &&
                    smartReadSector(currentDrive(), sector) == 1;
         },
         7, kPolls + 256},
        // The speed graph's read: one poll after each of the 256 blocks, none besides.
        {"READ SECTORS, 256 sectors, for the speed graph", 256 * 256,
         [] { return readBlock256(currentDrive(), 0) == 1; }, 7, kPolls + 256},
        // The speed map's verify and read after its warm-up verify: the wait's last poll tells
        // how each command ended.
        {"READ VERIFY, 256 sectors, for the speed map", 0,
         [] {
             SpeedMapObserver observer;
             const SpeedMap map = runSpeedMap(currentDrive(), SpeedMapRun{0, 256}, observer);
             return map.entries.size() == 1 && !map.entries[0].error;
         },
         2 * 7, kPolls + 1},
        {"READ SECTORS, 256 sectors, for the speed map", 256 * 256,
         [] {
             SpeedMapObserver observer;
             const SpeedMap map = runSpeedMap(currentDrive(), SpeedMapRun{0, 256, true}, observer);
             return map.entries.size() == 1 && !map.entries[0].error;
         },
         2 * 7, kPolls + 1 + 256},
        // The speed graph's verify commands: the task file and the polls of each, no more.
        {"READ VERIFY, 256 sectors, for the speed graph", 0,
         [] {
             GraphRun run;
             run.end = 4 * 256;
             NoPoints points;
             return plotSpeedGraph(currentDrive(), run, graphScale(run.end, 1000), points) ==
                    PlotEnd::kRange;
         },
         5 * 7, kPolls + 4},
        // The write test's command of 256 sectors: the same, one block written at a time.
        {"WRITE SECTORS, 256 sectors, for the write test", 256 * 256,
         [] {
             WritePlan plan;
             plan.end = 256;
             WriteObserver observer;
             const WriteOutcome out = runWriteTest(currentDrive(), plan, observer);
             return out.result == 1 && out.failedSteps == 0;
         },
         7, kPolls + 256},
    };
    for (const Case& c : cases) {
        drive_.writes.clear();
        drive_.written.clear();
        drive_.statusReads = 0;
        drive_.busyReads = kBusyReads;
        drive_.drqWords = c.dataWords;
        EXPECT_TRUE(c.run()) << c.name;
        EXPECT_EQ(drive_.commandBlockWrites().size(), c.taskFileWrites) << c.name;
        EXPECT_EQ(drive_.statusReads, c.statusReads) << c.name;
        EXPECT_EQ(drive_.drqWords, 0u) << c.name;  // every word moved
    }
}

// Pass 1 of the verify test: per block the task file and the polls of its wait, whose last one
// says whether the block ended with ERR; the warm-up command the same.
TEST_F(CommandPortAccessesTest, VerifyPassReadsTheStatusOncePerPoll) {
    for (const bool timeLimit : {false, true}) {
        VerifyRun run;
        run.capacity = 100000;
        run.start = 0;
        run.end = 10 * 256;
        run.useTimeLimit = timeLimit;
        VerifyObserver observer;
        drive_.writes.clear();
        drive_.statusReads = 0;
        EXPECT_EQ(verifyPass1(currentDrive(), run, observer), 1) << timeLimit;
        EXPECT_EQ(run.count1, 0) << timeLimit;
        EXPECT_EQ(drive_.commandBlockWrites().size(), 11u * 7) << timeLimit;
        EXPECT_EQ(drive_.statusReads, 11u) << timeLimit;  // the drive is never busy here
    }
}

// ERR in the status a wait read last is the command's: the read, the write and IDENTIFY fail,
// the verify pass lists the block with the error register, without another status read.
TEST_F(CommandPortAccessesTest, ErrSeenInTheLastPoll) {
    drive_.readyStatus = 0x51;
    uint8_t sector[512];
    EXPECT_EQ(ataReadSectors(currentDrive(), 0, sector, 1), 0);
    const uint8_t source[512] = {};
    EXPECT_EQ(ataWriteSector(currentDrive(), 0, source), 0);
    IdentifyData id;
    EXPECT_EQ(readIdentifyAnswer(currentDrive(), id, DriveWait::kAsk), DriveAnswer::kRefused);
    EXPECT_EQ(smartCommand(currentDrive(), ata_smart::kReadData, 0, 0), 1);

    VerifyRun run;
    run.capacity = 100000;
    run.end = 2 * 256;
    run.useTimeLimit = false;
    VerifyObserver observer;
    drive_.statusReads = 0;
    verifyPass1(currentDrive(), run, observer);
    EXPECT_EQ(run.count1, 2);
    EXPECT_EQ(drive_.statusReads, 3u);
}

}  // namespace
