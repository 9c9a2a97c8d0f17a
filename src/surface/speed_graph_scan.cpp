/*
 * Issues the graph's 256-sector commands and times them with the fast clock. Both the reference
 * measurement and the plot loop send each block through graphCommand and then wait with
 * readyWithin, since a verify is only started there. The measurement must come before the scale is
 * made, because the scale is built from its refSpeed. The plot loop gathers errors and slow blocks
 * until a pixel column is complete, then hands the observer one point.
 */
#include "surface/speed_graph_scan.h"

#include <algorithm>
#include <atomic>

#include "ata/ata_registers.h"
#include "ata/ata_transfer.h"
#include "ata/ata_wait.h"
#include "ata/drive_handle.h"
#include "ata/key_poll_gate.h"
#include "platform/pc.h"

namespace {

constexpr uint32_t kBlockSectors = kGraphBlockSectors;
constexpr uint32_t kReadWaitTicks = 100;
constexpr uint32_t kWarmUpTicks = 180;
constexpr uint32_t kMeasureTicks = 220;
constexpr uint32_t kSlowBlockTicks = 14;
constexpr unsigned kResetMs = 10;

void issueVerify(DriveHandle& drive, const GraphRun& run, uint64_t lba) {
    if (lba48ForBlock(run.lba48, lba, kBlockSectors)) {
        ataVerify48(drive, lba, kBlockSectors);
    } else {
        // The cast loses nothing, since a block beyond the 28-bit range has taken the branch
        // above.
        ataVerify28(drive, static_cast<uint32_t>(lba), 0);  // 0: 256 sectors
    }
}

// BSY clear within `ticks` of the fast clock; the keyboard is the plot loop's.
bool readyWithin(DriveHandle& drive, uint32_t ticks) {
    return drive.wait(DriveCondition::kNotBusy, WaitDeadline::ticks(ticks), EscStops::kNo) ==
           WaitResult::kReady;
}

// Whether the plot is to stop: a key the user typed (read whole), or on an unattended handle,
// which has no keys, its stop flag.
bool stopAsked(DriveHandle& drive) {
    if (drive.unattended()) {
        const std::atomic<bool>* stop = drive.stopFlag();
        // Relaxed order is enough, as only the flag's own value matters. A handle without a flag
        // is not stopped.
        return stop != nullptr && stop->load(std::memory_order_relaxed);
    }
    return graphKeyPressed();
}

}  // namespace

int readBlock256(DriveHandle& drive, uint64_t lba) {
    if (lba48FromStart(lba)) {
        drive.issue(TaskFile::lba48(ata_cmd::kReadSectorsExt, lba, kBlockSectors));
    } else {
        // Count 0: 256 sectors.
        drive.issue(TaskFile::lba28(ata_cmd::kReadSectors, static_cast<uint32_t>(lba), 0));
    }
    // The 100 ticks apply twice, once to this wait and again to the transfer below.
    if (!readyWithin(drive, kReadWaitTicks)) return 0;
    return ataSkipBlocks32Within(drive, kBlockSectors, kReadWaitTicks);
}

int graphCommand(DriveHandle& drive, const GraphRun& run, uint64_t lba) {
    if (run.readMode) return readBlock256(drive, lba);
    // Returning 1 says only that the verify was issued; its error shows in the status after the
    // caller's wait.
    issueVerify(drive, run, lba);
    return 1;
}

int measureReferenceSpeed(DriveHandle& drive, GraphRun& run) {
    graphCommand(drive, run, run.start);
    // The result is ignored: this only keeps the first positioning out of the measured time.
    readyWithin(drive, kWarmUpTicks);
    uint64_t cur = run.start;
    uint64_t measured = 0;
    const uint32_t t0 = drive.ticksNow();
    uint32_t elapsed = 0;
    do {
        graphCommand(drive, run, cur);
        if (!readyWithin(drive, kGraphSilentTicks)) return 0;
        measured += kBlockSectors;
        cur += kBlockSectors;
        // Range 0 to 512 gives blocks 0, 256, 0, 256 and so on. With start at or above end there
        // is no wrap and the LBA simply runs on.
        if (cur >= run.end && run.start < run.end) cur = run.start;
        elapsed = ticksBetween(t0, drive.ticksNow());
    } while (elapsed < kMeasureTicks);
    // Two sectors make one KB.
    const uint64_t speed = measured * kFastTicksPerSecond / elapsed / 2;
    // The loop ends only with elapsed at 220 or more, so the division above cannot be by zero.
    run.refSpeed = static_cast<uint32_t>(std::min<uint64_t>(speed, UINT32_MAX));
    return 1;
}

bool graphKeyPressed() {
    if (!kbhit()) return false;
    // Left unread, the second half would count as a new key at the next poll.
    if (getch() == 0) getch();  // the scan code of an extended key
    return true;
}

void graphWaitKey() {
    if (getch() == 0) getch();
}

PlotEnd plotSpeedGraph(DriveHandle& drive, const GraphRun& run, const GraphScale& scale,
                       SpeedGraphObserver& observer) {
    // The curve starts at the height of the reference speed. For 64000 KB/s, top is 96000 and kbpp
    // 200, so the row is 479 - 320 = 159.
    observer.begin(graphColumn(run.start, scale),
                   kGraphMaxY - static_cast<int>(scale.refSpeed / scale.kbpp));
    // Warm-up: the heads go to the start (a verify in both modes).
    issueVerify(drive, run, run.start);
    readyWithin(drive, kGraphSilentTicks);
    GraphPoint p;
    p.maxSpeed = 0.0;
    p.minSpeed = static_cast<double>(scale.top);
    bool redraw = true;
    bool errSeen = false;
    bool slowSeen = false;
    uint32_t t0 = drive.ticksNow();
    KeyPollGate keys;  // any key stops the graph; the keyboard is asked once a tick
    for (uint64_t cur = run.start; cur < run.end; cur += kBlockSectors) {
        if (graphCommand(drive, run, cur) == 0) errSeen = true;
        // Asked before the wait, so on a stop a verify may still be running in the drive.
        if (keys.due(drive.ticksNow()) && stopAsked(drive)) return PlotEnd::kKey;
        if (!readyWithin(drive, kSlowBlockTicks)) {
            drive.softReset(kResetMs);
            slowSeen = true;
            if (!readyWithin(drive, kGraphSilentTicks)) return PlotEnd::kSilent;
        }
        // The last status read of the wait that saw BSY clear tells ERR.
        if (drive.lastShowedErr()) errSeen = true;
        // Points fall on multiples of spp: from LBA 0 with spp 1024 they come at 1024, 2048 and so
        // on. Error and slow marks of the blocks between are kept for the next point.
        if (cur % scale.spp != 0 || cur == run.start) continue;

        // A column done within one tick counts as one tick, which avoids dividing by zero.
        const uint32_t dt = std::max<uint32_t>(ticksBetween(t0, drive.ticksNow()), 1);
        p.nowSpeed = static_cast<double>(scale.spp) * kFastTicksPerSecond / 2.0 / dt;
        // The cap keeps the curve on the screen, and the maximum shown cannot exceed top either.
        p.nowSpeed = std::min(p.nowSpeed, static_cast<double>(scale.top));
        p.colour = graph_colour::kNormal;
        // With a reference of 64000 KB/s, speeds under 6400 are marked slow. The failed colour is
        // set after this and so wins when both apply.
        if (scale.refSpeed / 10.0 > p.nowSpeed || slowSeen) p.colour = graph_colour::kSlow;
        if (errSeen) p.colour = graph_colour::kFailed;
        errSeen = slowSeen = false;
        if (p.nowSpeed > p.maxSpeed) {
            p.maxSpeed = p.nowSpeed;
            redraw = true;
        }
        // Not an else branch, because the first point can set both extremes.
        if (p.nowSpeed < p.minSpeed) {
            p.minSpeed = p.nowSpeed;
            redraw = true;
        }
        p.lba = cur;
        p.x = graphColumn(cur, scale);
        p.y = graphRow(p.nowSpeed, scale);
        p.extremesChanged = redraw;
        redraw = false;
        observer.point(p);
        t0 = drive.ticksNow();
    }
    // An empty range also ends here, after begin and the warm-up but without a point.
    return PlotEnd::kRange;
}
