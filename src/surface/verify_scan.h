// The verify test's two passes and its time measurement, without windows: pass 1 sends READ
// VERIFY SECTORS for blocks of 256 sectors and lists each block that failed or kept the drive
// busy past the limit; pass 2 re-verifies every sector of those blocks and lists the single
// defective LBAs. What the passes show and whether the user wants them stopped goes through a
// VerifyObserver, which the pass window implements on screen and a test with counters.
#pragma once

#include <cstdint>
#include <optional>

#include "surface/defect_list.h"
#include "surface/scan_observer.h"

class DriveHandle;

// The parameter dialog's data record, kept for the whole program (only `lba48` survives from
// one run to the next). The texts hold the longest value put into them: a 48-bit LBA of 15
// digits, a limit of "2004.00".
#pragma pack(push, 1)
struct VerifyParams {
    char startText[16];
    char endText[16];
    uint16_t useTimeLimit;
    char pass1Text[8];
    char pass2Text[8];
    uint16_t lba48;
};
#pragma pack(pop)

extern VerifyParams verifyParams;

// One run: the range, the limits and the two lists with their used counts. The lists are
// created with the run and freed with it, on every way out.
struct VerifyRun {
    uint64_t start = 0;
    uint64_t end = 0;       // the passes stop before it
    uint64_t capacity = 0;  // sectors the chosen command width reaches
    bool lba48 = false;
    bool useTimeLimit = true;
    double pass1Limit = 200.0;  // ms per 256-sector block
    double pass2Limit = 20.0;   // ms per sector
    DefectList list1{kPass1ListCapacity};
    DefectList list2{kPass2ListCapacity};
    int count1 = 0;
    int count2 = 0;
    // Where the last pass was stopped (Esc, or a full list): the LBA it had got to and not
    // finished; empty when it ran to its end.
    std::optional<uint64_t> stoppedAt;
};

class VerifyObserver : public ScanObserver {
  public:
    // The LBA the pass has got to.
    virtual void showLba(uint64_t lba) { (void)lba; }
    // The pass's list now holds `count` entries, the newest last.
    virtual void defectsChanged(int count) { (void)count; }
    // `done` of the pass's `total` sectors are verified: after every command, and once more
    // when the pass ends, whether run to its end or stopped.
    virtual void sectorsDone(uint64_t done, uint64_t total) {
        (void)done;
        (void)total;
    }
    // holdStatusLine: pass 1 holds the screen's bottom row from its first timed command to its
    // end (true, then false). passEnded: once a pass has ended, run to its end or stopped.
};

// Fills the record's fields for the dialog (step 1 of every round of the dialog): start 0, end
// the capacity, both limits "%6.2lf", the time limits on; `lba48` is left as it is.
void fillVerifyParams(VerifyParams& params, uint64_t capacity, double pass1Limit,
                      double pass2Limit);

// Takes the range and the limits from the record into `run` (whose capacity is set): the start
// rounded down to a multiple of 256, the end clipped to the capacity. 0 when the start (as
// typed or rounded) is not below the end.
int takeVerifyRange(const VerifyParams& params, VerifyRun& run);

// The sectors a scan reaches (verify, write test): with `lba48`, the 48-bit count when the drive
// reports one; else the 28-bit count of words 60-61. IDENTIFY is read from `drive` (once more
// for the 28-bit count when the 48-bit one is missing).
uint64_t scanCapacity(DriveHandle& drive, bool lba48);

// How one verify command of a pass came out.
enum class VerifyStep {
    kDone,      // the drive finished within the limit; ERR or not is for the status to say
    kTimedOut,  // it stayed busy past the limit, or the wait was given up in "Ожидание BSY"
    kEsc,       // the user pressed Esc during a wait without a limit
};

// The command both passes send for a block: READ VERIFY SECTORS of `count` sectors at `lba`
// (the 48-bit form when the run's LBA48 box is ticked; 256 sectors go as 0 in the 28-bit
// form), then the wait: `limitMs` on the stopwatch, or with no limit (nullopt) the wait that
// asks after every BSY time-out and that Esc ends. Nothing is reset here.
VerifyStep verifyStep(DriveHandle& drive, const VerifyRun& run, uint64_t lba, uint32_t count,
                      std::optional<double> limitMs);

// The passes on `drive`: 1 when they ran to the end, -1 when the user stopped them or a list
// filled up (after the warning), so the result dialog follows with what was found.
int verifyPass1(DriveHandle& drive, VerifyRun& run, VerifyObserver& observer);
int verifyPass2(DriveHandle& drive, VerifyRun& run, VerifyObserver& observer);

// The mean verify time in ms of nine of ten commands (the slowest dropped) near the end of the
// 28-bit capacity: 256 sectors for pass 0, one sector for pass 1; 999.0 when a command kept
// the drive busy for two ticks.
double measureVerifyTime(DriveHandle& drive, int pass);
// Both limits from the two measurements: (⌈pass 0⌉ + 3) × 2 and 1.5 × pass 1 (a failed
// measurement, 999.0, gives 2004.00 and 1498.50). Neither goes below measuredLimitFloorMs: a
// drive that answers faster than the clock can tell would otherwise get a limit that the field
// shows, and reads back, as 0, which means "no time at all".
void verifyLimitsFromMeasurement(double pass0Ms, double pass1Ms, double& pass1Limit,
                                 double& pass2Limit);
// The smallest limit a measurement gives: one step of the limit fields ("%6.2lf", 0.01 ms), or
// one unit of the stopwatch when that is coarser.
double measuredLimitFloorMs();

// Warning texts of the full lists.
const char* pass1OverflowText();
const char* pass2OverflowText();
