// The speed map of a range without a screen, for a job on a handle of its own: one command per
// 256 sectors (READ VERIFY SECTORS, or READ SECTORS whose data is thrown away), each timed on the
// handle's stopwatch, and its picture as a PNG. A command may keep the drive busy for the BSY
// time-out of the settings; one that takes longer gets a soft reset, is listed with the time-out
// code and the map goes on. The stop request is looked at between commands only, so the command
// in flight always ends first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/task_monitor.h"
#include "surface/screenshot_file.h"

class DriveHandle;

// The sectors of one command of the map (the last one stops at the range's end).
constexpr uint32_t kSpeedMapBlockSectors = 256;

struct SpeedMapRun {
    uint64_t start = 0;
    uint64_t end = 0;  // the map stops before it
    bool readMode = false;
    // The "LBA48" box of the speed graph: verify commands in the 48-bit form everywhere. Without
    // it they go 48-bit only for a block that a 28-bit address cannot reach, and reads from LBA
    // 2^28 on, as the speed graph sends them.
    bool lba48 = false;
};

// One command: `sectors` from `lba`, how long it took, and how it ended.
struct SpeedMapEntry {
    uint64_t lba = 0;
    uint32_t sectors = 0;
    double ms = 0;
    std::optional<double> mbPerSecond;  // 10^6 bytes a second; absent for a failed command
    // The error register after ERR; kAtaTimeoutCode when the drive stayed busy past the BSY
    // time-out or a read stopped offering its data.
    std::optional<uint16_t> error;
};

enum class SpeedMapEnd {
    kRange,    // every command of the range was sent
    kStopped,  // the stop request came first: `stoppedAt` is the LBA not yet mapped
    kSilent,   // the drive stayed busy after the reset that followed a time-out
};

struct SpeedMap {
    uint64_t start = 0, end = 0;
    bool readMode = false;
    std::vector<SpeedMapEntry> entries;
    SpeedMapEnd ended = SpeedMapEnd::kRange;
    std::optional<uint64_t> stoppedAt;  // kStopped and kSilent: the first LBA not mapped
};

class SpeedMapObserver : public TaskMonitor {
  public:
    // A command has ended and is in the map (progress follows it, in sectors of the range).
    virtual void entryDone(const SpeedMapEntry& entry) { (void)entry; }
};

// The map of `run` on `drive`: a warm-up verify at the start (not listed, so that the first
// entry does not pay for the seek), then the commands in order.
SpeedMap runSpeedMap(DriveHandle& drive, const SpeedMapRun& run, SpeedMapObserver& observer);

// The picture: the range from left to right across the width, each column as high as the
// slowest command in it against the fastest of the map; light green, yellow where a command
// ran below a tenth of the fastest, light red where one failed (the whole height), on a grid of
// tenths of the range.
ScreenPixels drawSpeedMap(const SpeedMap& map);

// drawSpeedMap as a PNG file at `path`, written whole or not at all. False when it could not
// be written or the program was built without libpng.
bool writeSpeedMapPng(const SpeedMap& map, const std::string& path);
