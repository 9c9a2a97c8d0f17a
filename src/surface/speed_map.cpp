#include "surface/speed_map.h"

#include <algorithm>
#include <cmath>

#include "ata/ata_codes.h"
#include "ata/ata_error_name.h"
#include "ata/ata_registers.h"
#include "ata/ata_transfer.h"
#include "ata/ata_wait.h"
#include "ata/drive_handle.h"
#include "ata/task_file.h"

namespace {

constexpr unsigned kResetMs = 10;

// Picture layout: the plot area inside a frame, with room left for nothing but the frame.
constexpr int kLeft = 8, kRight = kScreenshotWidth - 9, kTop = 8, kBottom = kScreenshotHeight - 9;
constexpr uint8_t kBackground = 0, kFrame = 7, kGrid = 8;
constexpr uint8_t kNormal = 10, kSlow = 14, kFailed = 12;

uint32_t blockAt(const SpeedMapRun& run, uint64_t lba) {
    return static_cast<uint32_t>(std::min<uint64_t>(kSpeedMapBlockSectors, run.end - lba));
}

// BSY clear within the BSY time-out (`limitTicks`, taken once for the map: the settings do not
// change while it runs); the stop request waits for the command to end. Always inline: it is
// inside the timed window of every command, where the wait's first status read, which on a fast
// drive is the only one, should cost no call.
[[gnu::always_inline]] inline bool readyInTime(DriveHandle& drive, uint32_t limitTicks) {
    return drive.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(limitTicks), EscStops::kNo) ==
           WaitResult::kReady;
}

[[gnu::always_inline]] inline void issueVerify(DriveHandle& drive, bool lba48Box, uint64_t lba,
                                               uint32_t count) {
    if (lba48ForBlock(lba48Box, lba, count)) {
        ataVerify48(drive, lba, static_cast<uint16_t>(count));
    } else {
        ataVerify28(drive, static_cast<uint32_t>(lba), static_cast<uint8_t>(count));  // 0: 256
    }
}

[[gnu::always_inline]] inline void issueRead(DriveHandle& drive, uint64_t lba, uint32_t count) {
    if (lba48FromStart(lba)) {
        drive.issue(TaskFile::lba48(ata_cmd::kReadSectorsExt, lba, static_cast<uint16_t>(count)));
    } else {
        drive.issue(TaskFile::lba28(ata_cmd::kReadSectors, static_cast<uint32_t>(lba),
                                    static_cast<uint8_t>(count)));
    }
}

// How one command ended: nothing wrong, ERR (with the error register), or no answer in time.
struct Outcome {
    std::optional<uint16_t> error;
    bool late = false;
};

Outcome errorOrLate(DriveHandle& drive) {
    const uint8_t status = drive.status();
    if (!(status & ata_status::kBsy) && (status & ata_status::kErr)) return {drive.error(), false};
    return {static_cast<uint16_t>(kAtaTimeoutCode), true};
}

[[gnu::always_inline]] inline Outcome verifyCommand(DriveHandle& drive, const SpeedMapRun& run,
                                                    uint64_t lba, uint32_t count,
                                                    uint32_t limitTicks) {
    issueVerify(drive, run.lba48, lba, count);
    if (!readyInTime(drive, limitTicks)) return {static_cast<uint16_t>(kAtaTimeoutCode), true};
    // The wait's last status read is the command's ending: no second read.
    if (drive.lastShowedErr()) return {drive.error(), false};
    return {};
}

Outcome readCommand(DriveHandle& drive, uint64_t lba, uint32_t count, uint32_t limitTicks) {
    issueRead(drive, lba, count);
    if (!readyInTime(drive, limitTicks)) return {static_cast<uint16_t>(kAtaTimeoutCode), true};
    const uint8_t status = drive.lastStatus();
    if (status & ata_status::kErr) return {drive.error(), false};
    if (!(status & ata_status::kDrq)) return {static_cast<uint16_t>(kAtaTimeoutCode), true};
    if (ataSkipBlocks32Within(drive, count, limitTicks) != 1) return errorOrLate(drive);
    return {};
}

int columnOf(const SpeedMap& map, uint64_t lba) {
    const uint64_t span = std::max<uint64_t>(map.end - map.start, 1);
    const uint64_t offset = std::min(lba, map.end) - map.start;  // lba is never below the start
    const long double share = static_cast<long double>(offset) / static_cast<long double>(span);
    return kLeft + 1 + static_cast<int>(share * (kRight - kLeft - 1));
}

void line(ScreenPixels& px, int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
            px[static_cast<size_t>(y) * kScreenshotWidth + static_cast<size_t>(x)] = colour;
        }
    }
}

}  // namespace

// Never inlined into its caller: a function of its own keeps the room the compiler allows for
// inlining into one function for the per-command path, whose waits and task files go in whole.
[[gnu::noinline]] SpeedMap runSpeedMap(DriveHandle& drive, const SpeedMapRun& run,
                                       SpeedMapObserver& observer) {
    SpeedMap map;
    map.start = run.start;
    map.end = run.end;
    map.readMode = run.readMode;
    if (run.start >= run.end) return map;
    const uint64_t total = run.end - run.start;
    map.entries.reserve(
        static_cast<size_t>((total + kSpeedMapBlockSectors - 1) / kSpeedMapBlockSectors));
    observer.progress(0, total);
    const uint32_t limitTicks = ataBsyLimitTicks();
    // Warm-up: the heads go to the start.
    issueVerify(drive, run.lba48, run.start, blockAt(run, run.start));
    readyInTime(drive, limitTicks);
    for (uint64_t cur = run.start; cur < run.end; cur += kSpeedMapBlockSectors) {
        if (observer.stopRequested()) {
            map.ended = SpeedMapEnd::kStopped;
            map.stoppedAt = cur;
            break;
        }
        SpeedMapEntry entry;
        entry.lba = cur;
        entry.sectors = blockAt(run, cur);
        drive.startStopwatch();
        const Outcome outcome = run.readMode
                                    ? readCommand(drive, cur, entry.sectors, limitTicks)
                                    : verifyCommand(drive, run, cur, entry.sectors, limitTicks);
        entry.ms = drive.stopwatchMs();
        entry.error = outcome.error;
        if (!entry.error && entry.ms > 0) {
            entry.mbPerSecond = entry.sectors * 512.0 / 1e6 / (entry.ms / 1e3);
        }
        map.entries.push_back(entry);
        observer.entryDone(entry);
        observer.progress(cur + entry.sectors - run.start, total);
        if (outcome.late) {
            drive.softReset(kResetMs);
            if (!readyInTime(drive, limitTicks)) {
                map.ended = SpeedMapEnd::kSilent;
                map.stoppedAt = cur + entry.sectors;
                break;
            }
        }
    }
    return map;
}

ScreenPixels drawSpeedMap(const SpeedMap& map) {
    ScreenPixels px(static_cast<size_t>(kScreenshotWidth) * kScreenshotHeight, kBackground);
    for (int k = 1; k < 10; ++k) {
        const int x = kLeft + (kRight - kLeft) * k / 10;
        line(px, x, kTop + 1, x, kBottom - 1, kGrid);
        const int y = kTop + (kBottom - kTop) * k / 10;
        line(px, kLeft + 1, y, kRight - 1, y, kGrid);
    }
    line(px, kLeft, kTop, kRight, kTop, kFrame);
    line(px, kLeft, kBottom, kRight, kBottom, kFrame);
    line(px, kLeft, kTop, kLeft, kBottom, kFrame);
    line(px, kRight, kTop, kRight, kBottom, kFrame);

    double fastest = 0;
    for (const SpeedMapEntry& e : map.entries)
        fastest = std::max(fastest, e.mbPerSecond.value_or(0));
    // Per column: the slowest speed of the commands that fall into it, and whether one failed.
    const int columns = kRight - kLeft - 1;
    std::vector<double> slowest(static_cast<size_t>(columns), -1.0);
    std::vector<bool> failed(static_cast<size_t>(columns), false);
    for (const SpeedMapEntry& e : map.entries) {
        const int first = columnOf(map, e.lba) - kLeft - 1;
        const int last = std::max(first, columnOf(map, e.lba + e.sectors) - kLeft - 2);
        for (int c = std::clamp(first, 0, columns - 1); c <= std::clamp(last, 0, columns - 1);
             ++c) {
            const auto i = static_cast<size_t>(c);
            if (!e.mbPerSecond) {
                failed[i] = true;
                continue;
            }
            slowest[i] = slowest[i] < 0 ? *e.mbPerSecond : std::min(slowest[i], *e.mbPerSecond);
        }
    }
    const int height = kBottom - kTop - 1;
    for (int c = 0; c < columns; ++c) {
        const auto i = static_cast<size_t>(c);
        const int x = kLeft + 1 + c;
        if (failed[i]) {
            line(px, x, kTop + 1, x, kBottom - 1, kFailed);
        } else if (slowest[i] >= 0 && fastest > 0) {
            const int bar =
                std::max(1, static_cast<int>(std::lround(slowest[i] / fastest * height)));
            const uint8_t colour = slowest[i] < fastest / 10 ? kSlow : kNormal;
            line(px, x, kBottom - bar, x, kBottom - 1, colour);
        }
    }
    return px;
}

bool writeSpeedMapPng(const SpeedMap& map, const std::string& path) {
    return writeScreenshotFile(path, encodeScreenPng(drawSpeedMap(map)));
}
