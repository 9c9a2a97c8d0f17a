// The verify passes against a virtual drive with injected defects: what each pass lists, the
// limits, the range handling and the full lists.
#include "surface/verify_scan.h"

#include <cstring>
#include <optional>

#include "ata/ata_error_name.h"
#include "ata/scripted_keys.h"
#include "surface_fixture.h"

namespace {

class VerifyScanTest : public SurfaceTest {
  protected:
    struct Observer : Recording<VerifyObserver> {
        void defectsChanged(int count) override { lastCount = count; }
        void progress(uint64_t done, uint64_t total) override {
            EXPECT_LE(done, total);
            if (progressCalls > 0 && total == lastTotal) {
                EXPECT_GE(done, lastDone);
            }
            lastDone = done;
            lastTotal = total;
            ++progressCalls;
        }
        // The work done for the time line: sectors, apart from the bar's share.
        void sectorsDone(uint64_t done, uint64_t total) override {
            EXPECT_LE(done, total);
            lastSectorsDone = done;
            lastSectorsTotal = total;
        }
        void showLba(uint64_t lba) override { lastLba = lba; }
        int lastCount = 0;
        uint64_t lastLba = 0;
        int progressCalls = 0;
        uint64_t lastDone = 0, lastTotal = 0;
        uint64_t lastSectorsDone = 0, lastSectorsTotal = 0;
    };

    std::vector<DefectEntry> entries(DefectList& list, int count) {
        std::vector<DefectEntry> out(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) list.get(i, out[static_cast<size_t>(i)]);
        return out;
    }
    void range(VerifyRun& run, uint64_t start, uint64_t end) {
        run.capacity = drive().address().sectors;
        VerifyParams p{};
        fillVerifyParams(p, run.capacity, run.pass1Limit, run.pass2Limit);
        std::snprintf(p.startText, sizeof p.startText, "%llu",
                      static_cast<unsigned long long>(start));
        std::snprintf(p.endText, sizeof p.endText, "%llu", static_cast<unsigned long long>(end));
        ASSERT_EQ(takeVerifyRange(p, run), 1);
    }
    Observer observer;
};

TEST_F(VerifyScanTest, Pass1ListsFailedAndSlowBlocksPass2NarrowsThemToSectors) {
    bootOnManualClock("defect unc 2051\ndefect slow 5000 ms 2000\ndefect slow 6000 ms 5");
    VerifyRun run;
    range(run, 0, 8192);
    ASSERT_EQ(verifyPass1(handle(), run, observer), 1);
    ASSERT_EQ(run.count1, 2);
    auto blocks = entries(run.list1, run.count1);
    EXPECT_EQ(blocks[0].lba, 2048u);
    EXPECT_EQ(blocks[0].code, 0x40);  // UNC
    EXPECT_EQ(blocks[1].lba, 4864u);
    EXPECT_EQ(blocks[1].code, kAtaTimeoutCode);
    EXPECT_EQ(observer.lastCount, 2);
    EXPECT_EQ(ataErrorName(blocks[0].code), toCp866("UNC - некорректируемая ошибка"));
    EXPECT_EQ(ataErrorName(blocks[1].code), toCp866("Время ожидания истекло"));

    ASSERT_EQ(verifyPass2(handle(), run, observer), 1);
    ASSERT_EQ(run.count2, 2);
    auto sectors = entries(run.list2, run.count2);
    EXPECT_EQ(sectors[0].lba, 2051u);
    EXPECT_EQ(sectors[0].code, 0x40);
    EXPECT_EQ(sectors[1].lba, 5000u);
    EXPECT_EQ(sectors[1].code, kAtaTimeoutCode);
}

// Whatever the range, a pass that runs to its end reports all of its work done: pass 1 the
// sectors of the range, pass 2 the blocks of the pass-1 list.
// The one command step of both passes: the wait with a limit and without, what ends it, and what
// the status holds afterwards. A drive that stays busy is given up by the BSY wait when no dialog
// is installed, which the passes count as a time-out.
TEST_F(VerifyScanTest, TheVerifyStepOfBothPasses) {
    constexpr uint64_t k2To32 = 1ull << 32;
    struct Case {
        const char* name;
        std::string profile;
        bool lba48;
        uint64_t lba;
        std::optional<double> limitMs;
        bool escWaiting;
        VerifyStep step;
        int error;  // the error register after ERR, -1: no ERR
    } cases[] = {
        {"healthy", "", false, 0, 200.0, false, VerifyStep::kDone, -1},
        {"UNC", "defect unc 100", false, 0, 200.0, false, VerifyStep::kDone, 0x40},
        {"busy, limit", "fault busy command 40", false, 0, 200.0, false, VerifyStep::kTimedOut, -1},
        {"slow, no limit", "defect slow 10 ms 300", false, 0, std::nullopt, false,
         VerifyStep::kDone, -1},
        {"busy, no limit", "fault busy command 40", false, 0, std::nullopt, false,
         VerifyStep::kTimedOut, -1},
        {"busy, Esc", "fault busy command 40", false, 0, std::nullopt, true, VerifyStep::kEsc, -1},
        {"Esc left for the pass", "", false, 0, 200.0, true, VerifyStep::kDone, -1},
        {"48-bit", "defect unc " + std::to_string(k2To32 + 7), true, k2To32, 200.0, false,
         VerifyStep::kDone, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot(c.profile, c.lba48 ? k2To32 + 100000 : 1000000, c.lba48);
        ScriptedKeys keys;
        if (c.escWaiting) keys.press(27);
        VerifyRun run;
        run.capacity = drive().address().sectors;
        run.lba48 = c.lba48;
        EXPECT_EQ(verifyStep(handle(), run, c.lba, 256, c.limitMs), c.step);
        // A limited wait never reads the keyboard: the Esc is the pass's to see.
        EXPECT_EQ(keys.left(), c.escWaiting && c.limitMs ? 1u : 0u);
        const uint8_t status = handle().status();
        if (c.step == VerifyStep::kDone) {
            EXPECT_EQ(status & ata_status::kBsy, 0);
            EXPECT_EQ(handle().endedWithErr(), c.error >= 0);
            if (c.error >= 0) {
                EXPECT_EQ(handle().error(), c.error);
            }
        } else {
            EXPECT_NE(status & ata_status::kBsy, 0);  // nothing was reset
        }
    }
}

TEST_F(VerifyScanTest, EachPassEndsWithAllOfItsWorkDone) {
    struct Case {
        uint64_t start, end;
    } cases[] = {{0, 8192}, {300, 10000}, {2000000, 2001000}, {16384, 16384 * 3 + 100}};
    for (const Case& c : cases) {
        boot("defect unc " + std::to_string(c.start + 600) + "\ndefect unc " +
                 std::to_string(c.end - 1),
             3000000);
        observer = Observer{};
        VerifyRun run;
        range(run, c.start, c.end);
        ASSERT_EQ(verifyPass1(handle(), run, observer), 1) << c.start;
        EXPECT_EQ(observer.lastTotal, run.end - run.start) << c.start;
        EXPECT_EQ(observer.lastDone, observer.lastTotal) << c.start;
        ASSERT_EQ(run.count1, 2) << c.start;
        observer = Observer{};
        ASSERT_EQ(verifyPass2(handle(), run, observer), 1) << c.start;
        EXPECT_EQ(observer.lastTotal, 2u) << c.start;
        EXPECT_EQ(observer.lastDone, 2u) << c.start;
    }
}

TEST_F(VerifyScanTest, WithoutTimeLimitsSlowBlocksAreNotListed) {
    boot("defect slow 300 ms 400\ndefect unc 700");
    VerifyRun run;
    range(run, 0, 1024);
    run.useTimeLimit = false;
    ASSERT_EQ(verifyPass1(handle(), run, observer), 1);
    ASSERT_EQ(run.count1, 1);
    EXPECT_EQ(entries(run.list1, 1)[0].lba, 512u);
}

// The range as typed: the start rounded down to a block, the end taken as typed but never
// beyond the capacity (10000 here), and a start not below the end refused.
TEST_F(VerifyScanTest, RangesRoundTheStartAndClipTheEnd) {
    boot("", 10000);
    struct Case {
        const char* start;
        const char* end;
        int taken;
        uint64_t runStart, runEnd;
    } cases[] = {
        {"1000", "5000", 1, 768, 5000},     {"1000", "900", 0, 768, 900},
        {"256", "300", 1, 256, 300},        {"3e8h", "2000", 1, 768, 2000},
        {"0", "20000", 1, 0, 10000},        {"0", "0", 0, 0, 0},
        {"10000", "20000", 0, 9984, 10000},
    };
    for (const Case& c : cases) {
        VerifyRun run;
        run.capacity = 10000;
        VerifyParams p{};
        fillVerifyParams(p, 10000, 200.0, 20.0);
        std::snprintf(p.startText, sizeof p.startText, "%s", c.start);
        std::snprintf(p.endText, sizeof p.endText, "%s", c.end);
        EXPECT_EQ(takeVerifyRange(p, run), c.taken) << c.start << ".." << c.end;
        EXPECT_EQ(run.start, c.runStart) << c.start;
        EXPECT_EQ(run.end, c.runEnd) << c.end;
    }
}

// The last block ends at the last sector: with a capacity of 1000 it verifies 768..999, so a
// defect there is found and nothing beyond the drive is reported as IDNF; a range shorter than
// the bar's 52 cells still moves the bar without dividing by zero.
TEST_F(VerifyScanTest, TheLastBlockEndsAtTheCapacityAndShortRangesWork) {
    boot("defect unc 999", 1000);
    VerifyRun run;
    range(run, 768, 5000);
    EXPECT_EQ(run.end, 1000u);
    ASSERT_EQ(verifyPass1(handle(), run, observer), 1);
    ASSERT_EQ(run.count1, 1);
    EXPECT_EQ(entries(run.list1, 1)[0].code, 0x40);
    ASSERT_EQ(verifyPass2(handle(), run, observer), 1);
    ASSERT_EQ(run.count2, 1);
    EXPECT_EQ(entries(run.list2, 1)[0].lba, 999u);

    VerifyRun shortRun;
    range(shortRun, 0, 30);
    EXPECT_EQ(verifyPass1(handle(), shortRun, observer), 1);
    EXPECT_EQ(shortRun.count1, 0);
}

// Pass 2 stays below the chosen end, even inside a block of pass 1.
TEST_F(VerifyScanTest, Pass2StaysBelowTheChosenEnd) {
    boot("defect unc 260\ndefect unc 400");
    VerifyRun run;
    range(run, 256, 300);
    ASSERT_EQ(verifyPass1(handle(), run, observer), 1);
    ASSERT_EQ(run.count1, 1);
    ASSERT_EQ(verifyPass2(handle(), run, observer), 1);
    ASSERT_EQ(run.count2, 1);
    EXPECT_EQ(entries(run.list2, 1)[0].lba, 260u);
}

TEST_F(VerifyScanTest, A48BitRangeBeyond2To32IsVerifiedAtItsOwnLbas) {
    const uint64_t defect = (1ull << 32) + 5000;
    boot("defect unc " + std::to_string(defect), (1ull << 32) + 100000, true);
    VerifyRun run;
    run.lba48 = true;
    range(run, (1ull << 32), (1ull << 32) + 8192);
    run.lba48 = true;
    ASSERT_EQ(verifyPass1(handle(), run, observer), 1);
    ASSERT_EQ(run.count1, 1);
    EXPECT_EQ(entries(run.list1, 1)[0].lba, (1ull << 32) + 4864);
    ASSERT_EQ(verifyPass2(handle(), run, observer), 1);
    ASSERT_EQ(run.count2, 1);
    EXPECT_EQ(entries(run.list2, 1)[0].lba, defect);
}

// The 15001st failed block is refused with the warning; the pass ends with 15000 entries.
TEST_F(VerifyScanTest, AFullPass1ListEndsThePassWithItsWarning) {
    boot(
        "defect unc 0 count 1000000\ndefect unc 1000000 count 1000000\n"
        "defect unc 2000000 count 1000000\ndefect unc 3000000 count 1000000",
        5000000);
    VerifyRun run;
    range(run, 0, 256 * 15010);
    EXPECT_EQ(verifyPass1(handle(), run, observer), -1);
    EXPECT_EQ(run.count1, 15000);
    ASSERT_EQ(observer.told.size(), 1u);
    EXPECT_EQ(observer.told[0].kind, ReportKind::kWarning);
    EXPECT_EQ(observer.told[0].text, "Дефектлист 1 прохода переполнен");
}

TEST_F(VerifyScanTest, EscStopsPass1) {
    boot("defect unc 100");
    VerifyRun run;
    range(run, 0, 100000);
    observer.stopAfter = 3;
    EXPECT_EQ(verifyPass1(handle(), run, observer), -1);
    EXPECT_EQ(run.count1, 1);
}

// A stopped pass keeps the LBA it had got to and did not finish; one run to its end keeps
// none. The work done ends at the whole range (pass 2: the sectors of its blocks) or at the
// stop.
TEST_F(VerifyScanTest, AStoppedPassKeepsWhereItStopped) {
    boot("defect unc 300\ndefect unc 5000");
    VerifyRun run;
    range(run, 0, 8192);
    ASSERT_EQ(verifyPass1(handle(), run, observer), 1);
    EXPECT_FALSE(run.stoppedAt);
    EXPECT_EQ(observer.lastSectorsDone, 8192u);
    EXPECT_EQ(observer.lastSectorsTotal, 8192u);
    ASSERT_EQ(run.count1, 2);
    ASSERT_EQ(verifyPass2(handle(), run, observer), 1);
    EXPECT_FALSE(run.stoppedAt);
    EXPECT_EQ(observer.lastSectorsDone, 512u);
    EXPECT_EQ(observer.lastSectorsTotal, 512u);

    observer.polls = 0;
    observer.progressCalls = 0;  // a new run: its bar starts again
    observer.stopAfter = 10;     // pass 2: ten sectors of the block at 256, then Esc
    ASSERT_EQ(verifyPass2(handle(), run, observer), -1);
    EXPECT_EQ(run.stoppedAt, std::optional<uint64_t>{266});
    EXPECT_EQ(observer.lastSectorsDone, 10u);

    VerifyRun stopped;
    range(stopped, 0, 8192);
    observer.polls = 0;
    observer.progressCalls = 0;  // a new run: its bar starts again
    observer.stopAfter = 3;      // pass 1: blocks 0, 256 and 512, then Esc
    ASSERT_EQ(verifyPass1(handle(), stopped, observer), -1);
    EXPECT_EQ(stopped.stoppedAt, std::optional<uint64_t>{768});
    EXPECT_EQ(observer.lastLba, 768u);  // the row shows it too, between its refreshes
    EXPECT_EQ(observer.lastSectorsDone, 768u);
    EXPECT_EQ(observer.lastSectorsTotal, 8192u);
}

// A drive faster than the stopwatch can time: the measured pass-2 limit would be 0.00, which
// times out every sector of pass 2. It stays at the field's smallest step instead, shown as
// such; a 0 typed into the field still means no time at all.
TEST_F(VerifyScanTest, AMeasuredLimitIsNeverZeroATypedOneIs) {
    bootOnManualClock("defect unc 2051");
    clock().runOnReadings(1);  // the machine's clock all but stands: every command takes 0 ms
    double pass1Limit = 0, pass2Limit = 0;
    verifyLimitsFromMeasurement(measureVerifyTime(handle(), 0), measureVerifyTime(handle(), 1),
                                pass1Limit, pass2Limit);
    clock().runOnReadings();  // a microsecond again: the resets after a time-out wait on it
    EXPECT_EQ(pass2Limit, measuredLimitFloorMs());
    EXPECT_GE(measuredLimitFloorMs(), 0.01);
    struct Case {
        const char* pass2Text;  // nullptr: as measured
        int count2;
    } cases[] = {{nullptr, 1}, {"0", 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass2Text ? c.pass2Text : "measured");
        VerifyParams p{};
        fillVerifyParams(p, drive().address().sectors, pass1Limit, pass2Limit);
        if (c.pass2Text) {
            std::snprintf(p.pass2Text, sizeof p.pass2Text, "%s", c.pass2Text);
        } else {
            EXPECT_STREQ(p.pass2Text, "  0.01");
        }
        std::snprintf(p.endText, sizeof p.endText, "8192");
        VerifyRun run;
        run.capacity = drive().address().sectors;
        ASSERT_EQ(takeVerifyRange(p, run), 1);
        ASSERT_EQ(verifyPass1(handle(), run, observer), 1);
        ASSERT_EQ(run.count1, 1);
        ASSERT_EQ(verifyPass2(handle(), run, observer), 1);
        EXPECT_EQ(run.count2, c.count2);
    }
}

// A drive that stays busy on a verify: listed as a time-out, reset, and the scan goes on.
TEST_F(VerifyScanTest, ADriveThatStaysBusyIsResetAndTheScanGoesOn) {
    bootOnManualClock("fault busy command 40 times 1\ndefect unc 600");
    VerifyRun run;
    range(run, 0, 1024);
    ASSERT_EQ(verifyPass1(handle(), run, observer), 1);
    auto listed = entries(run.list1, run.count1);
    ASSERT_EQ(listed.size(), 2u);
    // The warm-up meets the fault; the first block finds the drive still busy: a time-out.
    EXPECT_EQ(listed[0].lba, 0u);
    EXPECT_EQ(listed[0].code, kAtaTimeoutCode);
    EXPECT_EQ(listed[1].lba, 512u);
}

TEST_F(VerifyScanTest, MeasuredLimits) {
    boot("");  // the floor of a measured limit is the calibrated stopwatch's
    double p1 = 0, p2 = 0;
    verifyLimitsFromMeasurement(999.0, 999.0, p1, p2);
    EXPECT_DOUBLE_EQ(p1, 2004.0);
    EXPECT_DOUBLE_EQ(p2, 1498.5);
    verifyLimitsFromMeasurement(4.2, 0.4, p1, p2);
    EXPECT_DOUBLE_EQ(p1, 16.0);
    EXPECT_DOUBLE_EQ(p2, 0.6000000000000001);
    VerifyParams p{};
    fillVerifyParams(p, 268435455, 2004.0, 1498.5);
    EXPECT_STREQ(p.pass1Text, "2004.00");
    EXPECT_STREQ(p.pass2Text, "1498.50");
    EXPECT_STREQ(p.endText, "268435455");
}

TEST_F(VerifyScanTest, MeasurementOnAHealthyDriveAndOnOneThatStaysBusy) {
    bootOnManualClock("", 50000, false, true);  // below 100000 sectors: the LBAs must not wrap
    const double ms = measureVerifyTime(handle(), 0);
    EXPECT_GT(ms, 0.0);
    EXPECT_LT(ms, 999.0);
    bootOnManualClock("fault busy command 40");
    EXPECT_EQ(measureVerifyTime(handle(), 1), 999.0);
}

}  // namespace
