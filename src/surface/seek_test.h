// The seek test without windows: visits the LBAs of a range in a linear sweep, a butterfly or
// at random and at each one verifies, seeks, writes and reads back a pattern, or does the same
// and puts the old contents back. Every command must finish within a time-out in milliseconds;
// the test ends on Esc, after a time limit in minutes, on a time-out or on a read-back that
// differs. All its commands are 28-bit commands of one sector.
#pragma once

#include <cstdint>

#include "surface/scan_observer.h"

class DriveHandle;

// The parameter dialog's record (local to one run).
#pragma pack(push, 1)
struct SeekParams {
    uint16_t order;       // 0 linear, 1 butterfly, 2 random
    uint16_t sectorMode;  // 0 verify, 1 seek only, 2 write/read, 3 write/read keeping the data
    char startText[10];
    char endText[10];
    char timeoutText[5];
    char minutesText[3];
};
#pragma pack(pop)

enum class SeekOrder : uint16_t { kLinear = 0, kButterfly = 1, kRandom = 2 };
enum class SeekMode : uint16_t { kVerify = 0, kSeekOnly = 1, kWriteRead = 2, kKeepData = 3 };

struct SeekPlan {
    SeekOrder order = SeekOrder::kLinear;
    SeekMode mode = SeekMode::kSeekOnly;
    uint32_t start = 0;
    uint32_t end = 0;  // the last LBA visited
    uint16_t timeoutMs = 100;
    uint16_t minutes = 0;  // 0: no limit
};

// How the test ended.
enum class SeekExit { kEsc, kTimeLimit, kMismatch, kTimeout };

// passEnded: the test's time limit has run out and the drive is told to stop (the box of that
// exit follows); the other exits have no tone. The test holds no status line.
class SeekObserver : public ScanObserver {
  public:
    virtual void showLba(uint32_t lba) { (void)lba; }
    // The bytes moved through the data port so far (the writing modes), before each visit.
    virtual void showMoved(uint64_t bytes) { (void)bytes; }
};

// The defaults: linear, seek only, 0 .. capacity - 2, 100 ms, no limit.
void fillSeekParams(SeekParams& params, uint32_t capacity);

// Why a plan was refused; kNone when it was taken.
enum class SeekRangeError { kNone, kBadRange, kBeyond28Bit };

// The plan from the record. In the writing modes both bounds must be whole numbers. The
// butterfly needs an even span (an odd one loses its last LBA) of at least 2. The start must
// be below the end, and the end must be a sector of the drive (`capacity` sectors) that 28-bit
// commands reach.
SeekRangeError takeSeekPlan(const SeekParams& params, uint64_t capacity, SeekPlan& plan);

// The order of visits as a sequence: `next` gives the LBA after the current one.
class SeekPath {
  public:
    explicit SeekPath(const SeekPlan& plan);
    uint32_t current() const { return cur_; }
    void next();

  private:
    uint32_t random();

    SeekOrder order_;
    uint32_t start_, end_;
    uint32_t cur_;
    int dir_ = 1;  // 1 upward, 2 downward
    uint32_t off_ = 0;
    uint64_t seed_ = 1;
};

// The four letters repeated over the pattern sector.
extern const char seekPatternWord[5];

// Runs the test to one of its exits; the messages of the exits go to `observer.tell`. In mode 3
// a sector whose old contents could not be put back is named in a box of its own after the
// exit's box.
SeekExit runSeekTest(DriveHandle& drive, const SeekPlan& plan, SeekObserver& observer);

// Texts of the exits.
const char* seekTimeLimitText();
