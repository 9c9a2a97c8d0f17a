// Injected faults and the time scale: defects per LBA (uncorrectable, pending until rewritten,
// curable only by FORMAT TRACK, slow, IDNF) with the SMART counters that follow them, and faults
// of whole commands (stays busy, never raises DRQ, never drops it, slow).
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "sim_fixture.h"
#include "support/case_name.h"

namespace simtest {
namespace {

using FaultsTest = SimFixture;

struct DefectCase {
    const char* defect;  // the rest of the profile's "defect" line
    uint8_t readError;   // what READ SECTORS of the sector ends with (0: success)
    bool curedByRewrite;
    bool curedByFormat;
};

class DefectKindsTest : public SimFixture, public ::testing::WithParamInterface<DefectCase> {};

TEST_P(DefectKindsTest, ReadRewriteAndFormat) {
    const DefectCase& c = GetParam();
    boot(quickDrive(std::string("defect ") + c.defect + "\n"));
    auto readFails = [&]() {
        issue28(0x1F0, 0x20, 700, 1);
        uint8_t s = waitReady();
        if (s & 0x08) {
            readBlock();
            return uint8_t{0};
        }
        EXPECT_EQ(s, 0x51);
        EXPECT_EQ(lba28(), 700u);
        return error();
    };
    EXPECT_EQ(readFails(), c.readError);
    issue28(0x1F0, 0x30, 700, 1);
    writeBlock(std::vector<uint8_t>(512, 0x11));
    waitReady();
    bool afterRewrite = readFails() == 0;
    EXPECT_EQ(afterRewrite, c.curedByRewrite || c.readError == 0);
    issue28(0x1F0, 0x50, 700, 1);
    writeBlock(std::vector<uint8_t>(512, 0));
    EXPECT_EQ(waitReady(), 0x50);
    EXPECT_EQ(readFails() == 0, c.curedByRewrite || c.curedByFormat || c.readError == 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DefectKindsTest,
                         ::testing::Values(DefectCase{"unc 700", 0x40, false, false},
                                           DefectCase{"pending 700", 0x40, true, true},
                                           DefectCase{"format 700", 0x40, false, true},
                                           DefectCase{"idnf 700", 0x10, false, false},
                                           DefectCase{"slow 700 ms 5", 0, true, true}),
                         [](const ::testing::TestParamInfo<DefectCase>& info) {
                             return caseName(info.param.defect);
                         });

TEST_F(FaultsTest, AReadStopsAtTheDefectAfterTheBlocksBeforeIt) {
    boot(quickDrive("defect unc 103"));
    issue28(0x1F0, 0x20, 100, 8);
    for (int i = 0; i < 3; ++i) readBlock();
    EXPECT_EQ(waitReady(), 0x51);
    EXPECT_EQ(error(), 0x40);
    EXPECT_EQ(lba28(), 103u);
}

TEST_F(FaultsTest, VerifyReportsTheFirstDefectOfTheRange) {
    boot(quickDrive("defect unc 5000\ndefect unc 4100 count 3"));
    issue28(0x1F0, 0x40, 4096, 0);
    EXPECT_EQ(waitReady(), 0x51);
    EXPECT_EQ(error(), 0x40);
    EXPECT_EQ(lba28(), 4100u);
    issue28(0x1F0, 0x40, 4103, 200);
    EXPECT_EQ(waitReady(), 0x50);
}

TEST_F(FaultsTest, RewritingPendingSectorsReallocatesThemInSmart) {
    boot(
        quickDrive("defect pending 300 count 2\n"
                   "attribute 5 0033 100 100 36 7\nattribute 196 0032 100 100 0 7\n"
                   "attribute 197 0012 100 100 0 2"));
    sim::SmartState& smart = drive().smart();
    issue28(0x1F0, 0x30, 300, 2);
    writeBlock(std::vector<uint8_t>(512, 1));
    writeBlock(std::vector<uint8_t>(512, 2));
    EXPECT_EQ(waitReady(), 0x50);
    EXPECT_EQ(smart.raw(5), 9u);
    EXPECT_EQ(smart.raw(196), 9u);
    EXPECT_EQ(smart.raw(197), 0u);
}

TEST_F(FaultsTest, SlowSectorsCostTheirTime) {
    bootOnManualClock(quickDrive("defect slow 64 ms 250"));
    uint64_t before = pc().clock().nowNs();
    issue28(0x1F0, 0x40, 0, 128);
    EXPECT_EQ(waitReady(), 0x50);
    const uint64_t took = pc().clock().nowNs() - before;
    EXPECT_GE(took, 250000000u);
    EXPECT_LT(took, 250000000u + kSeenWithinNs);
}

TEST_F(FaultsTest, UnreadableSectorsTakeTheRetriesFirst) {
    bootOnManualClock(quickDrive("defect unc 10\nerror-recovery 400"));
    auto took = [&](uint8_t opcode) {
        uint64_t before = pc().clock().nowNs();
        issue28(0x1F0, opcode, 10, 1);
        EXPECT_EQ(waitReady(), 0x51);
        return pc().clock().nowNs() - before;
    };
    uint64_t withRetries = took(0x40), withoutRetries = took(0x41);
    EXPECT_GE(withRetries, 400000000u);
    EXPECT_LT(withRetries, 400000000u + kSeenWithinNs);
    EXPECT_GE(withoutRetries, 40000000u);
    EXPECT_LT(withoutRetries, 40000000u + kSeenWithinNs);
    EXPECT_LT(withoutRetries, withRetries / 2);
}

TEST_F(FaultsTest, DriveThatStaysBusyRecoversOnlyWithAReset) {
    boot(quickDrive("fault busy command 40 times 1"));
    issue28(0x1F0, 0x40, 0, 1);
    pc().setTimeScale(1e6);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(status() & 0x80, 0x80);
    // The presence test does not find a hung drive: it ignores the registers.
    outportb(0x1F2, 0x55);
    EXPECT_NE(inportb(0x1F2), 0x55);
    outportb(0x3F6, 0x04);
    outportb(0x3F6, 0x00);
    EXPECT_EQ(waitReady(), 0x50);
    issue28(0x1F0, 0x40, 0, 1);  // the fault was for one command only
    EXPECT_EQ(waitReady(), 0x50);
}

TEST_F(FaultsTest, HardHangSurvivesTheReset) {
    boot(quickDrive("fault busy command any survives-reset"));
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
    outportb(0x3F6, 0x04);
    outportb(0x3F6, 0x00);
    pc().setTimeScale(1e6);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(status() & 0x80, 0x80);
    drive().powerOn();
    EXPECT_EQ(status(), 0x50);
}

TEST_F(FaultsTest, DriveThatNeverRaisesDrq) {
    boot(quickDrive("fault no-drq command EC"));
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
    EXPECT_EQ(waitReady(), 0x50);  // ready, no error, and no data
    EXPECT_EQ(inport(0x1F0), 0xFFFF);
    issue28(0x1F0, 0x20, 0, 1);  // other commands still move data
    EXPECT_EQ(waitReady(), 0x58);
}

TEST_F(FaultsTest, DriveThatNeverDropsDrq) {
    boot(quickDrive("fault drq-stuck command 20"));
    issue28(0x1F0, 0x20, 0, 1);
    readBlock();
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(status(), 0x58);
        inport(0x1F0);  // reading on gets nothing but keeps DRQ up
    }
    issue28(0x1F0, 0x40, 0, 1);  // a new command ends it
    EXPECT_EQ(waitReady(), 0x50);
}

TEST_F(FaultsTest, SlowCommandFault) {
    bootOnManualClock(quickDrive("fault slow command EC ms 800"));
    uint64_t before = pc().clock().nowNs();
    issue(0x1F0, 0, 0, 0, 0, 0, 0xA0, 0xEC);
    EXPECT_EQ(waitReady(), 0x58);
    const uint64_t took = pc().clock().nowNs() - before;
    EXPECT_GE(took, 800000000u);
    EXPECT_LT(took, 800000000u + kSeenWithinNs);
}

TEST_F(FaultsTest, FaultsAddedWhileRunning) {
    boot(quickDrive());
    drive().faults().addSector(55, {sim::SectorFaultKind::Uncorrectable, 0});
    issue28(0x1F0, 0x40, 50, 10);
    EXPECT_EQ(waitReady(), 0x51);
    EXPECT_EQ(lba28(), 55u);
}

// The machine time a command takes, bounded from both sides by what the host saw: at least from
// just after it was written to the last look that still found BSY, at most from just before it
// was written to the first look that found it done. However late the host thread runs (and at a
// time scale of ten, a millisecond of host time is ten of machine time), the drive's own duration
// stays inside the bounds; only their width grows.
struct CommandDuration {
    uint64_t atLeast = 0;
    uint64_t atMost = UINT64_MAX;
    uint64_t width() const { return atMost - atLeast; }
};

TEST_F(FaultsTest, TimeScaleShortensDurationsWithoutReorderingEvents) {
    // The same sequence at two speeds: the outcomes are the same, and so are the durations in
    // machine time, while the host waits ten times less. Of three runs, each command's narrowest
    // bounds count.
    auto timed = [&](uint32_t lba, uint8_t& outcome) {
        const uint64_t before = pc().clock().nowNs();
        issue28(0x1F0, 0x40, lba, 200);
        const uint64_t after = pc().clock().nowNs();
        CommandDuration d;
        uint64_t lastBusy = after;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            const uint64_t looked = pc().clock().nowNs();
            outcome = status();
            if (!(outcome & 0x80)) break;
            lastBusy = looked;
            if (std::chrono::steady_clock::now() > giveUp) {
                ADD_FAILURE() << "drive still busy at LBA " << lba;
                return d;
            }
        }
        d.atLeast = lastBusy - after;
        d.atMost = pc().clock().nowNs() - before;
        return d;
    };
    auto run = [&](double scale) {
        std::vector<CommandDuration> durations(4);
        std::vector<uint8_t> outcomes;
        for (int attempt = 0; attempt < 3; ++attempt) {
            boot(quickDrive(
                "zones 5\noverhead 2\nseek 1 8 16\ndefect slow 2000 ms 300\ndefect unc 4000"));
            pc().setTimeScale(scale);
            outcomes.clear();
            int i = 0;
            for (uint32_t lba : {0u, 1900u, 3900u, 100000u}) {
                uint8_t outcome = 0;
                const CommandDuration d = timed(lba, outcome);
                outcomes.push_back(outcome);
                if (d.width() < durations[i].width()) durations[i] = d;
                ++i;
            }
            platform::setMachine(nullptr);
            pc_.reset();
        }
        return std::make_pair(durations, outcomes);
    };
    auto slow = run(1.0), fast = run(10.0);
    EXPECT_EQ(slow.second, fast.second);
    EXPECT_EQ(fast.second[2], 0x51);
    // The bounds at the two speeds overlap, give or take a quarter and 10 ms.
    const auto slack = [](const CommandDuration& d) { return 0.25 * double(d.atMost) + 10e6; };
    for (size_t i = 0; i < slow.first.size(); ++i) {
        const CommandDuration& s = slow.first[i];
        const CommandDuration& f = fast.first[i];
        EXPECT_LE(double(f.atLeast), double(s.atMost) + slack(s))
            << i << ": at ten times the speed the command took longer in machine time";
        EXPECT_LE(double(s.atLeast), double(f.atMost) + slack(f))
            << i << ": at ten times the speed the command took less machine time";
    }
    // 200 sectors at 5 MB/s take 20 ms; the range with the slow sector 300 ms more.
    EXPECT_GT(slow.first[1].atLeast, slow.first[0].atMost + 250000000);
}

// FORMAT TRACK lays down the whole logical track (63 sectors per track here) that holds the
// addressed LBA: every sector of it reads zeros afterwards and a format-curable defect anywhere
// on it is gone, while the neighbouring tracks keep their data and their defects.
TEST_F(FaultsTest, FormatTrackFormatsTheWholeTrackOfTheLba) {
    boot(quickDrive("defect format 750\ndefect format 756"));
    for (uint32_t lba : {692u, 693u, 755u}) {
        issue28(0x1F0, 0x30, lba, 1);
        writeBlock(std::vector<uint8_t>(512, 0x77));
        waitReady();
    }
    issue28(0x1F0, 0x50, 700, 1);
    writeBlock(std::vector<uint8_t>(512, 0));
    EXPECT_EQ(waitReady(), 0x50);
    auto firstByte = [&](uint32_t lba) {
        issue28(0x1F0, 0x20, lba, 1);
        return readBlock()[0];
    };
    EXPECT_EQ(firstByte(692), 0x77);  // the track before
    EXPECT_EQ(firstByte(693), 0);     // first sector of the track of 700
    EXPECT_EQ(firstByte(755), 0);     // its last
    issue28(0x1F0, 0x40, 750, 1);
    EXPECT_EQ(waitReady(), 0x50);
    issue28(0x1F0, 0x40, 756, 1);  // the next track keeps its defect
    EXPECT_EQ(waitReady(), 0x51);
}

}  // namespace
}  // namespace simtest
