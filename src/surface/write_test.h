// The write test without windows: fills a range of LBAs with the test's sector image, one
// command of 1 or 256 sectors per step, upward or downward. Both directions write exactly
// start .. end - 1 (downward the commands go at end - n, end - 2n, ... start). Every sector
// carries its own LBA and the marker "* MORV *", so a later look shows which write put it
// there. 48-bit commands reach the whole drive; 28-bit ones are never sent at a cut address.
#pragma once

#include <cstdint>

#include "surface/scan_observer.h"

class DriveHandle;

// The parameter dialog's record; the LBA texts hold a 48-bit LBA of 15 digits.
#pragma pack(push, 1)
struct WriteParams {
    uint16_t direction;   // 0 upward, 1 downward
    uint16_t stepChoice;  // 0 one sector per command, 1 256 sectors
    char startText[16];
    char endText[16];
    uint16_t lba48;
};
#pragma pack(pop)

extern WriteParams writeParams;

struct WritePlan {
    uint64_t start = 0;  // multiples of 256
    uint64_t end = 0;
    bool backward = false;
    uint32_t sectorsPerCommand = 256;  // 1 or 256
    bool lba48 = false;
};

struct WriteOutcome {
    // 1 ran to the end; -1 stopped by Esc, or by "Прервать выполнение команды" in the BSY
    // dialog (the user gave the drive up: the test does not go on to ask at every step).
    int result = 1;
    uint64_t failedSteps = 0;  // commands the drive rejected or whose wait was given up
    uint64_t firstFailedLba = 0;
    // Esc, read between commands (a command in flight runs to its end first): `stoppedAt` is
    // the LBA of the first command not sent.
    bool stopped = false;
    uint64_t stoppedAt = 0;
};

// `progress` gets the sectors the commands so far have covered, of the range's sectors,
// whichever the direction; a run that reaches its end reports the whole range. Each command
// holds the status line (holdStatusLine(true)) until its sectors are written (false): a step
// that failed keeps its hold, which a window counts so that the line shows the registers from
// the first failure on, and passEnded, once the run is over, ends whatever holds are left.
class WriteObserver : public ScanObserver {
  public:
    virtual void showLba(uint64_t lba) { (void)lba; }
};

// Every run: upward, 256-sector steps, 28-bit, start "0", end the capacity.
void fillWriteParams(WriteParams& params, uint64_t capacity);

// The plan from the record: both bounds typed as whole numbers (a text that is not one number
// is refused rather than written at the LBA its first digits give), rounded down to multiples
// of 256, the end clipped to `capacity` (the sectors the chosen command width reaches). 0 when
// a text is not a number or the start is not below the end.
int takeWritePlan(const WriteParams& params, uint64_t capacity, WritePlan& plan);

// The sector image before the LBA goes into bytes 0-3: EBh, "* MORV *" and its NUL at 16.
void fillWriteImage(uint8_t* sector);

WriteOutcome runWriteTest(DriveHandle& drive, const WritePlan& plan, WriteObserver& observer);
