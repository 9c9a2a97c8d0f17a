// Defect hiding against a virtual drive: pending sectors are cured by the rewrite, format-only
// ones by FORMAT TRACK (whose track keeps its good data), incurable ones stay.
#include "surface/defect_hiding.h"

#include <string>
#include <vector>

#include "ata/ata_operations.h"

#include "surface_fixture.h"

namespace {

class DefectHidingTest : public SurfaceTest {
  protected:
    struct Observer : Recording<HidingObserver> {
        void showStep(HidingStep step) override {
            if (step == HidingStep::kFormat) ++formats;
        }
        void showCounts(uint16_t h, uint16_t n) override {
            hidden = h;
            notHidden = n;
        }
        void sectorsDone(uint64_t done, uint64_t total) override { work.emplace_back(done, total); }
        std::vector<std::pair<uint64_t, uint64_t>> work;
        int formats = 0;
        uint16_t hidden = 0, notHidden = 0;
    };
    int hide(std::initializer_list<uint64_t> lbas, bool useTimeLimit = true,
             double pass2Limit = 20.0) {
        DefectList list(30000);
        int count = 0;
        for (uint64_t lba : lbas) list.put(count++, {lba, 0x40});
        return hideDefects(handle(), list, count, pass2Limit, useTimeLimit, observer, counts);
    }
    Observer observer;
    HidingCounts counts;
};

TEST_F(DefectHidingTest, PendingAndFormatCurableSectorsAreHiddenIncurableOnesAreNot) {
    boot("defect pending 700\ndefect format 800\ndefect unc 900");
    putSector(801, 0x5A);  // good data on the track of 800 (756..818)
    EXPECT_EQ(hide({700, 800, 900}), 1);
    EXPECT_EQ(counts.hidden, 2);
    EXPECT_EQ(counts.notHidden, 1);
    EXPECT_EQ(observer.hidden, 2);
    EXPECT_EQ(observer.notHidden, 1);
    EXPECT_EQ(observer.formats, 2);  // 800 and 900; 700 read back its marker at once

    // The marker on the sector hidden by the rewrite: its LBA, 00h, then A5h.
    auto marker = sector(700);
    EXPECT_EQ(le32(marker), 700u);
    EXPECT_EQ(marker[4], 0);
    EXPECT_EQ(marker[5], 0xA5);
    EXPECT_EQ(marker[511], 0xA5);
    EXPECT_EQ(sector(801), std::vector<uint8_t>(512, 0x5A));
    EXPECT_TRUE(observer.told.empty());
}

TEST_F(DefectHidingTest, ADriveThatRejectsFormatTrackLeavesFailingSectorsNotHidden) {
    boot("format-track no\ndefect format 800\ndefect pending 900");
    EXPECT_EQ(hide({800, 900}, false), 1);
    EXPECT_EQ(counts.hidden, 1);
    EXPECT_EQ(counts.notHidden, 1);
}

TEST_F(DefectHidingTest, LbasBeyond28BitsAreNotWrittenAtACutAddress) {
    const uint64_t high = (1ull << 28) + 700;
    boot("defect pending " + std::to_string(high), (1ull << 28) + 10000, true);
    const auto before = sector(700);
    EXPECT_EQ(hide({high}), 1);
    EXPECT_EQ(counts.notHidden, 1);
    EXPECT_EQ(sector(700), before);
    ASSERT_EQ(observer.told.size(), 1u);
    EXPECT_NE(observer.told[0].text.find(std::to_string(high)), std::string::npos);
}

TEST_F(DefectHidingTest, EscEndsTheStage) {
    boot("defect pending 700\ndefect pending 710");
    observer.stopAfter = 1;
    EXPECT_EQ(hide({700, 710}), -1);
    EXPECT_EQ(counts.hidden, 1);
    EXPECT_EQ(le32(sector(710)), 710u);  // untouched: the sparse medium's own pattern
    EXPECT_NE(sector(710)[5], 0xA5);
}

// A drive that answers the write with no data phase at all cannot hang the stage.
TEST_F(DefectHidingTest, ADriveThatNeverAsksForDataDoesNotHangIt) {
    bootOnManualClock("fault no-drq command 30\nfault no-drq command 50\ndefect pending 700");
    EXPECT_EQ(hide({700}), 1);
    EXPECT_EQ(counts.notHidden, 1);
}

// The write of the marker outlasts the BSY limit and the wait is given up (no dialog: abandoned):
// the sector counts as not hidden and the stage stops there, the next entry left alone.
TEST_F(DefectHidingTest, AWaitGivenUpEndsTheStageWithTheSectorNotHidden) {
    // Two seconds: twice the BSY limit.
    bootOnManualClock(
        "fault slow command 30 times 1 ms 2000\ndefect pending 700\ndefect pending 710");
    EXPECT_EQ(hide({700, 710}), -1);
    EXPECT_EQ(counts.hidden, 0);
    EXPECT_EQ(counts.notHidden, 1);
    EXPECT_EQ(observer.notHidden, 1);
    EXPECT_EQ(le32(sector(710)), 710u);
    EXPECT_NE(sector(710)[5], 0xA5);
}

// Each defect kind of the profile format on a drive that takes its time, as the built-in ones
// do (a format keeps it busy for a while): a sector counts as hidden exactly when it reads
// afterwards. The final read-back may only be sent once the format has ended; one that fails,
// runs past its limit or is given up leaves the sector not hidden.
TEST_F(DefectHidingTest, EachDefectKindIsHiddenOnlyWhenItReadsAfterwards) {
    struct Case {
        const char* profile;
        bool useTimeLimit;
        double pass2Limit;  // read as seconds by the verify after the format
        int result;
        bool hidden;
        bool formatted;
    } cases[] = {
        {"defect unc 700", false, 20.0, 1, false, true},
        {"defect pending 700", false, 20.0, 1, true, false},
        {"defect format 700", false, 20.0, 1, true, true},
        {"defect idnf 700", false, 20.0, 1, false, true},
        {"defect slow 700 ms 5", false, 20.0, 1, true, false},
        // A second and a half a read: past the one-tick read step and past the verify's second.
        {"defect slow 700 ms 1500", true, 1.0, 1, false, true},
        // The verify after the format outlasts the BSY limit (a second) and is given up.
        {"defect format 700\nfault slow command 40 times 1 ms 2000", false, 20.0, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        bootOnManualClock(c.profile, 1000000, false, true);
        observer = Observer{};
        counts = HidingCounts{};
        EXPECT_EQ(hide({700}, c.useTimeLimit, c.pass2Limit), c.result);
        EXPECT_EQ(counts.hidden, c.hidden ? 1 : 0);
        EXPECT_EQ(counts.notHidden, c.hidden ? 0 : 1);
        EXPECT_EQ(observer.formats, c.formatted ? 1 : 0);
        // A drive still busy with the verify given up, or a ten-minute sector, is not read.
        if (c.result != 1 || c.useTimeLimit) continue;
        std::vector<uint8_t> data(512);
        EXPECT_EQ(ataReadSectors(700, data.data(), 1), c.hidden ? 1 : 0);
    }
}

}  // namespace
