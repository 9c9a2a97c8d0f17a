// The speed map of a job: on an unattended handle of the secondary channel while the program's
// current channel stays the primary one. The entries, their errors and the commands' address
// form, the time-out that resets and goes on, the stop between commands, two maps on two threads
// at once, and the picture.
#include "surface/speed_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "ata/ata_codes.h"
#include "ata/ata_error_name.h"
#include "ata/drive_handle.h"
#include "surface_fixture.h"

namespace {

constexpr uint64_t k2To32 = 1ull << 32;

class SpeedMapTest : public SurfaceTest {
  protected:
    // The current drive (primary) and the job's drive on 170h/376h with `otherLines`.
    // `onManualClock`: for a test whose point is a time-out, which a busy host must not move.
    void bootWithOther(const std::string& otherLines, uint64_t sectors = 600000,
                       const std::string& primaryLines = "", bool onManualClock = false) {
        const std::string profile = primaryLines +
                                    "\n[channel secondary]\nbase 170\ncontrol 376\n"
                                    "[drive secondary master]\nsectors " +
                                    std::to_string(sectors) + "\nlatency none\n" + otherLines +
                                    "\n";
        if (onManualClock)
            bootOnManualClock(profile);
        else
            boot(profile);
        other_ = std::make_unique<DriveHandle>(Channel{}, *pc_);
        other_->runUnattended(&stop_);
        currentCommands_ = drive().commandsExecuted();
    }
    DriveHandle& other() { return *other_; }
    sim::Drive& otherDrive() { return *pc_->drive(0x170, 0); }

    std::atomic<bool> stop_{false};
    std::unique_ptr<DriveHandle> other_;
    uint64_t currentCommands_ = 0;
};

// The entries cover the range in order, 256 sectors each and the rest in the last.
void expectCovers(const SpeedMap& map, uint64_t start, uint64_t end) {
    ASSERT_EQ(map.entries.size(), (end - start + 255) / 256);
    uint64_t lba = start;
    for (const SpeedMapEntry& e : map.entries) {
        EXPECT_EQ(e.lba, lba);
        EXPECT_EQ(e.sectors, std::min<uint64_t>(256, end - lba));
        lba += e.sectors;
    }
}

TEST_F(SpeedMapTest, ReadAndVerifyModesListTheDefectAtItsBlock) {
    struct Case {
        const char* name;
        bool readMode;
        uint64_t sectors, start, end, defect, failedBlock;
        uint8_t lastOpcode;  // what the drive saw last: the mode and the address form
    };
    const Case cases[] = {
        {"verify", false, 600000, 1000, 1000 + 256 * 20 + 17, 3000, 1000 + 256 * 7, 0x40},
        {"read", true, 600000, 1000, 1000 + 256 * 20 + 17, 3000, 1000 + 256 * 7, 0x20},
        // Beyond 2^32 both commands go in the 48-bit form, which the LBA needs.
        {"verify 48", false, k2To32 + 100000, k2To32, k2To32 + 8192, k2To32 + 5000, k2To32 + 4864,
         0x42},
        {"read 48", true, k2To32 + 100000, k2To32, k2To32 + 8192, k2To32 + 5000, k2To32 + 4864,
         0x24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootWithOther("lba48 yes\ndefect unc " + std::to_string(c.defect), c.sectors);
        SpeedMapRun run;
        run.start = c.start;
        run.end = c.end;
        run.readMode = c.readMode;
        Recording<SpeedMapObserver> observer;
        const SpeedMap map = runSpeedMap(other(), run, observer);
        EXPECT_EQ(map.ended, SpeedMapEnd::kRange);
        EXPECT_FALSE(map.stoppedAt);
        EXPECT_EQ(map.readMode, c.readMode);
        expectCovers(map, c.start, c.end);
        for (const SpeedMapEntry& e : map.entries) {
            if (e.lba == c.failedBlock) {
                ASSERT_TRUE(e.error) << e.lba;
                EXPECT_TRUE(*e.error & ata_error::kUnc) << e.lba;
                EXPECT_FALSE(e.mbPerSecond);
            } else {
                EXPECT_FALSE(e.error) << e.lba;
                ASSERT_TRUE(e.mbPerSecond) << e.lba;
                EXPECT_GT(*e.mbPerSecond, 0.0);
            }
        }
        EXPECT_EQ(otherDrive().lastCommand(), c.lastOpcode);
        EXPECT_EQ(drive().commandsExecuted(), currentCommands_);
        EXPECT_TRUE(observer.told.empty());
        other_.reset();
        TearDown();
    }
}

TEST_F(SpeedMapTest, ACommandPastTheBsyTimeOutIsResetListedAndTheMapGoesOn) {
    // The BSY time-out is 1 s (17 ticks); the block at 2048 would take ten minutes more.
    bootWithOther("defect slow 2100 ms 600000", 600000, "", true);
    SpeedMapRun run;
    run.end = 4096;
    Recording<SpeedMapObserver> observer;
    const SpeedMap map = runSpeedMap(other(), run, observer);
    EXPECT_EQ(map.ended, SpeedMapEnd::kRange);
    expectCovers(map, 0, 4096);
    for (const SpeedMapEntry& e : map.entries) {
        if (e.lba == 2048) {
            EXPECT_EQ(e.error, std::optional<uint16_t>(kAtaTimeoutCode));
            EXPECT_GT(e.ms, 500.0);
            EXPECT_LT(e.ms, 600000.0);
        } else {
            EXPECT_FALSE(e.error) << e.lba;
        }
    }
    EXPECT_EQ(otherDrive().lastCommand(), 0x40);  // verified on after the reset
}

TEST_F(SpeedMapTest, ADriveStillBusyAfterTheResetEndsTheMap) {
    bootWithOther("fault busy command 40 survives-reset");
    SpeedMapRun run;
    run.start = 512;
    run.end = 4096;
    Recording<SpeedMapObserver> observer;
    const SpeedMap map = runSpeedMap(other(), run, observer);
    EXPECT_EQ(map.ended, SpeedMapEnd::kSilent);
    ASSERT_EQ(map.entries.size(), 1u);
    EXPECT_EQ(map.entries[0].error, std::optional<uint16_t>(kAtaTimeoutCode));
    EXPECT_EQ(map.stoppedAt, std::optional<uint64_t>(768));
}

TEST_F(SpeedMapTest, AStopBetweenCommandsGivesTheLbaReached) {
    bootWithOther("");
    SpeedMapRun run;
    run.start = 256;
    run.end = 256 * 40;
    Recording<SpeedMapObserver> observer;
    observer.stopAfter = 3;
    const SpeedMap map = runSpeedMap(other(), run, observer);
    EXPECT_EQ(map.ended, SpeedMapEnd::kStopped);
    EXPECT_EQ(map.entries.size(), 3u);
    EXPECT_EQ(map.stoppedAt, std::optional<uint64_t>(256 * 4));
}

// The current handle on the program's thread and the job's handle on its own, each with its
// own defect; which thread gets ahead does not matter.
TEST_F(SpeedMapTest, TwoMapsOnTwoThreadsAtOnce) {
    bootWithOther("defect unc 5000", 600000, "defect unc 2051");
    struct Side {
        DriveHandle* drive;
        SpeedMap map;
        Recording<SpeedMapObserver> observer;
    };
    Side current{&handle(), {}, {}}, job{&other(), {}, {}};
    SpeedMapRun run;
    run.end = 8192;
    const auto mapIt = [&run](Side& side) {
        side.map = runSpeedMap(*side.drive, run, side.observer);
    };
    std::thread worker(mapIt, std::ref(job));
    mapIt(current);
    worker.join();
    const auto failed = [](const SpeedMap& map) {
        std::vector<uint64_t> out;
        for (const SpeedMapEntry& e : map.entries) {
            if (e.error) out.push_back(e.lba);
        }
        return out;
    };
    expectCovers(current.map, 0, 8192);
    expectCovers(job.map, 0, 8192);
    EXPECT_EQ(failed(current.map), (std::vector<uint64_t>{2048}));
    EXPECT_EQ(failed(job.map), (std::vector<uint64_t>{4864}));
}

// A map drawn from entries: 1000 sectors of which the middle command failed and one ran slow.
SpeedMap sampleMap() {
    SpeedMap map;
    map.start = 0;
    map.end = 1000;
    for (uint64_t lba = 0; lba < 1000; lba += 256) {
        SpeedMapEntry e;
        e.lba = lba;
        e.sectors = static_cast<uint32_t>(std::min<uint64_t>(256, 1000 - lba));
        e.ms = 1;
        e.mbPerSecond = 100.0;
        map.entries.push_back(e);
    }
    map.entries[1].mbPerSecond.reset();
    map.entries[1].error = ata_error::kUnc;
    map.entries[3].mbPerSecond = 5.0;
    return map;
}

uint8_t pixel(const ScreenPixels& px, int x, int y) {
    return px[static_cast<size_t>(y) * kScreenshotWidth + static_cast<size_t>(x)];
}

TEST(SpeedMapPicture, ColumnsFollowTheRangeTheSpeedAndTheErrors) {
    const ScreenPixels px = drawSpeedMap(sampleMap());
    ASSERT_EQ(px.size(), static_cast<size_t>(kScreenshotWidth) * kScreenshotHeight);
    const int width = kScreenshotWidth - 18;  // the plot area inside the frame
    const auto columnAt = [&](uint64_t lba) { return 9 + static_cast<int>(lba * width / 1000); };
    const int nearTop = 12, nearBottom = kScreenshotHeight - 12;
    // The fastest command fills the height; the failed one is red all the way up.
    EXPECT_EQ(pixel(px, columnAt(100), nearTop), 10);
    EXPECT_EQ(pixel(px, columnAt(100), nearBottom), 10);
    EXPECT_EQ(pixel(px, columnAt(384), nearTop), 12);
    EXPECT_EQ(pixel(px, columnAt(384), nearBottom), 12);
    // A twentieth of the fastest: a short yellow bar, black above it.
    EXPECT_EQ(pixel(px, columnAt(950), nearBottom), 14);
    EXPECT_EQ(pixel(px, columnAt(950), kScreenshotHeight / 3), 0);  // between grid lines
}

TEST(SpeedMapPicture, ThePngIsWrittenWholeOrNotAtAll) {
    if (!pngScreenshotsBuilt()) GTEST_SKIP() << "built without libpng";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("speed_map_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "map.png").string();
    ASSERT_TRUE(writeSpeedMapPng(sampleMap(), path));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, encodeScreenPng(drawSpeedMap(sampleMap())));
    EXPECT_EQ(bytes.substr(1, 3), "PNG");

    const std::string missing = (dir / "no-such-folder" / "map.png").string();
    EXPECT_FALSE(writeSpeedMapPng(sampleMap(), missing));
    EXPECT_FALSE(std::filesystem::exists(missing));
    std::filesystem::remove_all(dir);
}

}  // namespace
