// The seek test: the orders of visits, the ranges it takes, and each way it ends, against a
// virtual drive.
#include "surface/seek_test.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "surface/surface_wait.h"
#include "surface_fixture.h"

namespace {

std::vector<uint32_t> visits(SeekOrder order, uint32_t start, uint32_t end, int n) {
    SeekPlan plan;
    plan.order = order;
    plan.start = start;
    plan.end = end;
    SeekPath path(plan);
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i, path.next()) out.push_back(path.current());
    return out;
}

TEST(SeekPathTest, LinearSweepsUpAndDownButterflyNarrowsAndWidens) {
    EXPECT_EQ(visits(SeekOrder::kLinear, 0, 3, 10),
              (std::vector<uint32_t>{0, 1, 2, 3, 2, 1, 0, 1, 2, 3}));
    EXPECT_EQ(visits(SeekOrder::kButterfly, 0, 10, 23),
              (std::vector<uint32_t>{0, 10, 1, 9, 2, 8, 3, 7, 4,  6, 5, 4,
                                     6, 3,  7, 2, 8, 1, 9, 0, 10, 1, 9}));
    EXPECT_EQ(visits(SeekOrder::kButterfly, 100, 102, 6),
              (std::vector<uint32_t>{100, 102, 101, 100, 102, 101}));
    const auto random = visits(SeekOrder::kRandom, 500, 600, 2000);
    EXPECT_EQ(random[0], 500u);
    for (uint32_t lba : random) {
        ASSERT_GE(lba, 500u);
        ASSERT_LT(lba, 600u);
    }
    EXPECT_EQ(random, visits(SeekOrder::kRandom, 500, 600, 2000));  // the same every run
}

TEST(SeekPlanTest, RangesAreCheckedBeforeAnythingIsSent) {
    struct Case {
        uint16_t order, mode;
        const char* start;
        const char* end;
        SeekRangeError error;
        uint32_t planEnd;
    } cases[] = {
        {1, 1, "0", "11", SeekRangeError::kNone, 10},  // the butterfly's span is made even
        {0, 1, "0", "3", SeekRangeError::kNone, 3},
        {0, 1, "5", "5", SeekRangeError::kBadRange, 0},
        {0, 1, "6", "5", SeekRangeError::kBadRange, 0},
        {1, 1, "5", "6", SeekRangeError::kBadRange, 0},  // a butterfly of one LBA
        {0, 1, "0", "999", SeekRangeError::kNone, 999},
        {0, 1, "0", "1000", SeekRangeError::kBadRange, 0},  // beyond the last sector
        {0, 2, "0", "A0H", SeekRangeError::kBadRange, 0},   // not a number, and writing
        {0, 1, "0", "A0H", SeekRangeError::kBadRange, 0},   // reads as 0: below the start
        {0, 3, "0", "a0h", SeekRangeError::kNone, 160},
        {0, 1, "0", "268435456", SeekRangeError::kBeyond28Bit, 0},
    };
    for (const Case& c : cases) {
        SeekParams p{};
        fillSeekParams(p, 1000);
        p.order = c.order;
        p.sectorMode = c.mode;
        std::snprintf(p.startText, sizeof p.startText, "%s", c.start);
        std::snprintf(p.endText, sizeof p.endText, "%s", c.end);
        SeekPlan plan;
        const uint64_t capacity = std::string(c.end) == "268435456" ? 1ull << 30 : 1000;
        EXPECT_EQ(takeSeekPlan(p, capacity, plan), c.error) << c.start << ".." << c.end;
        if (c.error == SeekRangeError::kNone) {
            EXPECT_EQ(plan.end, c.planEnd) << c.end;
        }
    }
    SeekParams p{};
    fillSeekParams(p, 1000);
    EXPECT_STREQ(p.endText, "998");
    EXPECT_STREQ(p.timeoutText, "100");
    EXPECT_EQ(p.sectorMode, 1);
}

class SeekTestTest : public SurfaceTest {
  protected:
    struct Observer : Recording<SeekObserver> {
        void showLba(uint32_t lba) override { visited.push_back(lba); }
        std::vector<uint32_t> visited;
    };
    SeekPlan plan(SeekMode mode, uint32_t start, uint32_t end, uint16_t timeoutMs = 1000) {
        SeekPlan p;
        p.mode = mode;
        p.start = start;
        p.end = end;
        p.timeoutMs = timeoutMs;
        return p;
    }
    Observer observer;
};

TEST_F(SeekTestTest, WriteReadLeavesThePatternWithTheLbaOnEveryVisitedSector) {
    boot("");
    observer.stopAfter = 8;
    EXPECT_EQ(runSeekTest(handle(), plan(SeekMode::kWriteRead, 10, 13), observer), SeekExit::kEsc);
    EXPECT_EQ(observer.visited, (std::vector<uint32_t>{10, 11, 12, 13, 12, 11, 10, 11}));
    for (uint32_t lba = 10; lba <= 13; ++lba) {
        auto s = sector(lba);
        EXPECT_EQ(le32(s), lba);
        EXPECT_EQ(std::memcmp(&s[4], "Seek", 4), 0);
        EXPECT_EQ(std::memcmp(&s[508], "Seek", 4), 0);
    }
    EXPECT_TRUE(observer.told.empty());  // Esc: no box
}

TEST_F(SeekTestTest, KeepingTheDataLeavesEverySectorAsItWas) {
    boot("");
    std::vector<std::vector<uint8_t>> before;
    for (uint32_t lba = 20; lba <= 30; ++lba) before.push_back(sector(lba));
    observer.stopAfter = 25;
    EXPECT_EQ(runSeekTest(handle(), plan(SeekMode::kKeepData, 20, 30), observer), SeekExit::kEsc);
    for (uint32_t lba = 20; lba <= 30; ++lba) EXPECT_EQ(sector(lba), before[lba - 20]) << lba;
}

TEST_F(SeekTestTest, ATimeOutOfZeroStopsAtTheStartWithItsLba) {
    boot("");
    EXPECT_EQ(runSeekTest(handle(), plan(SeekMode::kSeekOnly, 77, 100, 0), observer),
              SeekExit::kTimeout);
    ASSERT_EQ(observer.told.size(), 1u);
    EXPECT_EQ(observer.told[0].kind, ReportKind::kError);
    EXPECT_EQ(observer.told[0].text, "Превышено время ожидания\nLBA = 77");
    EXPECT_EQ(drive().lastCommand(), 0xE0);  // the spindle stopped
}

// The test's minute is 1080 ticks; it ends at the first look after them, before any further
// command, on a drive whose seeks take their time.
TEST_F(SeekTestTest, TheTimeLimitEndsTheTestWithStandby) {
    bootOnManualClock("", 1000000, false, true);
    struct Timing : Observer {
        void showLba(uint32_t lba) override {
            Observer::showLba(lba);
            ticksAtLastLba = timer.elapsed();
        }
        void tell(ReportKind kind, const char* text) override {
            Observer::tell(kind, text);
            ticksAtTell = timer.elapsed();
        }
        TickTimer timer;
        uint32_t ticksAtLastLba = 0, ticksAtTell = 0;
    } timing;
    SeekPlan p = plan(SeekMode::kVerify, 0, 1000);
    p.minutes = 1;
    EXPECT_EQ(runSeekTest(handle(), p, timing), SeekExit::kTimeLimit);
    EXPECT_LE(timing.ticksAtLastLba, 1080u);
    EXPECT_EQ(timing.ticksAtTell, 1081u);
    const auto& told = timing.told;
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, ReportKind::kInformation);
    EXPECT_EQ(told[0].text, "Время выполнения теста истекло");
    EXPECT_EQ(drive().lastCommand(), 0xE0);
}

// A medium that drops every write (a read-only image) reads back its old contents: a
// mismatch, reported with the LBA, the drive reset and stopped.
TEST_F(SeekTestTest, AReadBackThatDiffersEndsTheTest) {
    const auto image = std::filesystem::temp_directory_path() /
                       ("morv_seek_" + std::to_string(::getpid()) + ".img");
    std::ofstream(image, std::ios::binary) << std::string(512 * 64, '\x11');
    for (SeekMode mode : {SeekMode::kWriteRead, SeekMode::kKeepData}) {
        boot("image " + image.string() + " read-only", 64);
        observer.told.clear();
        EXPECT_EQ(runSeekTest(handle(), plan(mode, 5, 9), observer), SeekExit::kMismatch);
        ASSERT_FALSE(observer.told.empty());
        EXPECT_EQ(observer.told[0].text, "не совпадают записанные данные, LBA = 5");
        EXPECT_EQ(drive().lastCommand(), 0xE0);
        EXPECT_EQ(sector(5), std::vector<uint8_t>(512, 0x11));
    }
    std::filesystem::remove(image);
}

// A drive behind a channel that misbehaves at random (reads that come back changed without an
// error, busy spells, lost data phases) over sectors of random contents: keeping the data may
// stop the test, but no sector is left changed without a box that names it, and a sector the
// box of a failure names is already as it was when the box comes up.
TEST_F(SeekTestTest, KeepingTheDataOnAHostileDriveLeavesNoSectorChangedUnnamed) {
    constexpr uint32_t kSectors = 64;
    const auto image = std::filesystem::temp_directory_path() /
                       ("morv_seek_hostile_" + std::to_string(::getpid()) + ".img");
    std::string contents(512 * kSectors, '\0');
    std::mt19937 random(2027);
    for (char& c : contents) c = static_cast<char>(random());
    const char* hostiles[] = {"7 30", "3 40 data", "11 30 data drq", "5 50 data error glitch",
                              "19 30"};
    int failuresSeen = 0;
    for (const char* hostile : hostiles) {
        std::ofstream(image, std::ios::binary | std::ios::trunc) << contents;
        boot("image " + image.string() + "\nhostile " + hostile, kSectors);
        std::vector<std::vector<uint8_t>> before;
        for (uint32_t lba = 0; lba < kSectors; ++lba) before.push_back(sector(lba));
        struct Watching : Observer {
            std::function<void(const std::string&)> onTell;
            void tell(ReportKind kind, const char* text) override {
                Observer::tell(kind, text);
                onTell(told.back().text);
            }
        } watching;
        std::vector<uint32_t> named;  // sectors a box says were not put back
        std::string failureBox;       // the exit's box, and whether its sector was as it had been
        uint32_t failureLba = 0;
        bool asBeforeAtBox = false;
        watching.onTell = [&](const std::string& text) {
            const uint32_t lba =
                static_cast<uint32_t>(std::stoul(text.substr(text.rfind('=') + 1)));
            if (text.rfind("Не восстановлено", 0) == 0) {
                named.push_back(lba);
            } else if (failureBox.empty()) {
                failureBox = text;
                failureLba = lba;
                asBeforeAtBox = sector(lba) == before[lba];
            }
        };
        watching.stopAfter = 300;
        SeekPlan p = plan(SeekMode::kKeepData, 2, 40);
        p.order = SeekOrder::kRandom;
        runSeekTest(handle(), p, watching);
        const auto isNamed = [&](uint32_t lba) {
            return std::find(named.begin(), named.end(), lba) != named.end();
        };
        for (uint32_t lba = 0; lba < kSectors; ++lba) {
            if (!isNamed(lba)) {
                EXPECT_EQ(sector(lba), before[lba]) << hostile << ": sector " << lba;
            }
        }
        if (!failureBox.empty()) {
            ++failuresSeen;
            if (!isNamed(failureLba)) {
                EXPECT_TRUE(asBeforeAtBox) << hostile << ": " << failureBox;
            }
        }
    }
    EXPECT_GT(failuresSeen, 0);  // the failure paths were taken, not only Esc
    std::filesystem::remove(image);
}

// A drive that takes no more writes once the pattern's write has hung it, not even after a reset:
// the old contents cannot be put back, and a box of its own says so for that sector.
TEST_F(SeekTestTest, ASectorThatCannotBePutBackIsNamed) {
    bootOnManualClock("fault busy command 30 survives-reset");
    EXPECT_EQ(runSeekTest(handle(), plan(SeekMode::kKeepData, 2, 9), observer), SeekExit::kTimeout);
    ASSERT_EQ(observer.told.size(), 2u);
    EXPECT_EQ(observer.told[0].text, "Превышено время ожидания\nLBA = 2");
    EXPECT_EQ(observer.told[1].kind, ReportKind::kError);
    EXPECT_EQ(observer.told[1].text, "Не восстановлено прежнее содержимое сектора, LBA = 2");
}

// Unreadable sectors are not overwritten when the data is to be kept.
TEST_F(SeekTestTest, KeepingTheDataSkipsSectorsThatCannotBeRead) {
    boot("defect unc 41");
    const auto before = sector(41);
    observer.stopAfter = 5;
    EXPECT_EQ(runSeekTest(handle(), plan(SeekMode::kKeepData, 40, 42), observer), SeekExit::kEsc);
    EXPECT_EQ(sector(41), before);
}

}  // namespace
