// Defect hiding, the last stage of the verify test: each single defective LBA of pass 2 is
// rewritten with a marker sector and read back; one that still fails gets FORMAT TRACK and a
// verify. The drive is expected to reassign the sector on the rewrite or on the format. All its
// commands are 28-bit: an LBA at or above 2^28 is counted as not hidden and reported, never
// written at a cut address. FORMAT TRACK lays down the whole track of the LBA, so the readable
// sectors of that track are read first and written back after it.
#pragma once

#include <cstdint>

#include "services/task_monitor.h"
#include "surface/defect_list.h"

class DriveHandle;

enum class HidingStep { kNone, kWrite, kRead, kFormat };

class HidingObserver : public TaskMonitor {
  public:
    virtual void showLba(uint64_t lba) { (void)lba; }
    // The step under way; kNone between steps.
    virtual void showStep(HidingStep step) { (void)step; }
    virtual void showCounts(uint16_t hidden, uint16_t notHidden) {
        (void)hidden;
        (void)notHidden;
    }
    // `done` of the `total` listed sectors are through: before each, and at the end.
    virtual void sectorsDone(uint64_t done, uint64_t total) {
        (void)done;
        (void)total;
    }
};

struct HidingCounts {
    uint16_t hidden = 0;
    uint16_t notHidden = 0;
};

// Runs the stage on entries 0 .. count - 1 of the pass-2 list. The read step allows one whole
// clock tick, the verify after a format `pass2Limit` read as seconds, both without limit when
// `useTimeLimit` is off. -1 when Esc ended it, else 1.
int hideDefects(DriveHandle& drive, DefectList& list, int count, double pass2Limit,
                bool useTimeLimit, HidingObserver& observer, HidingCounts& counts);

// The sector written over each defect: its LBA, 00h, then A5h.
void fillHidingMarker(uint8_t* sector, uint32_t lba);
