// The speed graph's drive work without its screen: the 256-sector command of each step (a READ
// VERIFY, or a READ whose data is thrown away), the measurement of the reference speed, and the
// plot loop that times every pixel column and tells an observer where the curve goes and in
// which colour. Every wait here has a tick limit of its own: the graphics screen hides the
// "Ожидание BSY" dialog, and the BSY time-out counts ticks of the normal rate, which run eight
// times faster here.
#pragma once

#include <cstdint>

#include "surface/speed_graph_params.h"
#include "surface/speed_graph_scale.h"
#include "surface/speed_graph_timer.h"

class DriveHandle;

// The colours of the curve (BGI colour numbers).
namespace graph_colour {
constexpr int kNormal = 10;  // light green
constexpr int kSlow = 14;    // yellow: slower than a tenth of the reference, or reset
constexpr int kFailed = 12;  // light red: ERR, or a read that did not deliver
}  // namespace graph_colour

// The sectors of one command.
constexpr uint32_t kGraphBlockSectors = 256;

// How long the drive may stay silent (10 s of fast ticks) before the graph gives up on it.
constexpr uint32_t kGraphSilentTicks = 10 * kFastTicksPerSecond;

// READ SECTORS of 256 sectors (READ SECTORS EXT from LBA 2^28 on: the LBA decides, not the
// 48-bit check box), the data read in 32-bit words and thrown away. 1 when all 256 sectors came;
// 0 when the drive stayed busy for 100 ticks, ended with ERR or stopped offering data.
int readBlock256(DriveHandle& drive, uint64_t lba);

// The command of one step at `lba`: in verify mode READ VERIFY SECTORS for 256 sectors, not
// waited for (the 48-bit form when the check box asks for it, and for a block a 28-bit address
// cannot reach: no block is verified at a truncated address); in read mode readBlock256. 0 when a
// read failed, else 1.
int graphCommand(DriveHandle& drive, const GraphRun& run, uint64_t lba);

// Measures the reference speed (KB/s) into run.refSpeed: a warm-up command, then 256-sector
// commands from `start` until 220 ticks (about 1.5 s) have passed, counted across midnight;
// a range smaller than that is measured again from its start. 0 when the drive stayed busy
// for 10 seconds.
int measureReferenceSpeed(DriveHandle& drive, GraphRun& run);

// One pixel column of the curve.
struct GraphPoint {
    uint64_t lba = 0;
    int x = 0, y = 0;     // where the segment ends
    double nowSpeed = 0;  // KB/s, at most top
    int colour = graph_colour::kNormal;
    bool extremesChanged = false;
    double minSpeed = 0, maxSpeed = 0;
};

class SpeedGraphObserver {
  public:
    virtual ~SpeedGraphObserver() = default;
    // The curve starts at (x, y).
    virtual void begin(int x, int y) = 0;
    // A segment to the point; the time spent here is not counted in the next one.
    virtual void point(const GraphPoint& point) = 0;
};

// How the plot ended.
enum class PlotEnd {
    kRange = 1,   // the whole range was plotted
    kKey = -1,    // a key stopped it (the key is read), or an unattended handle's stop flag
    kSilent = 0,  // the drive stayed busy for 10 s after a reset
};

// The plot loop: a warm-up verify at `start`, then one command per 256 sectors; a block that
// keeps the drive busy for 14 ticks (about 96 ms) gets a 10 ms reset and marks the next segment
// yellow, ERR or a failed read red; every `spp` sectors a point whose speed is the sectors since
// the last one over the ticks they took. The ticks are those of the drive's machine, at the fast
// rate the graph sets; the keyboard is asked once a tick, except on an unattended handle (a
// job's thread), which reads its stop flag there instead.
PlotEnd plotSpeedGraph(DriveHandle& drive, const GraphRun& run, const GraphScale& scale,
                       SpeedGraphObserver& observer);

// Whether a key is waiting; if so it is read (both halves of an extended key).
bool graphKeyPressed();
// Waits for a key and reads it.
void graphWaitKey();
