#include "surface/verify_scan.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ata/ata_error_name.h"
#include "ata/ata_registers.h"
#include "ata/ata_wait.h"
#include "ata/drive_handle.h"
#include "ata/identify_queries.h"
#include "ata/tsc_stopwatch.h"
#include "services/parse_number.h"
#include "surface/surface_wait.h"
#include "text/cp866.h"

VerifyParams verifyParams{};

namespace {

constexpr uint32_t kBlockSectors = 256;
constexpr uint64_t kRefreshMask = 16384 - 1;  // pass 1 redraws every 64 commands
constexpr unsigned kResetMs = 20;
constexpr unsigned kPass2PauseMs = 10;

// The block of 256 sectors at `lba`, shortened where the drive ends.
uint32_t blockCount(const VerifyRun& run, uint64_t lba) {
    return lba + kBlockSectors > run.capacity ? static_cast<uint32_t>(run.capacity - lba)
                                              : kBlockSectors;
}

// The pass's limit for one command: none when the time limits are off.
std::optional<double> limitOf(const VerifyRun& run, double limitMs) {
    if (!run.useTimeLimit) return std::nullopt;
    return limitMs;
}

// After a time-out: reset and wait for the drive. False when Esc ended the wait.
bool resetAfterTimeout(DriveHandle& drive) {
    drive.softReset(kResetMs);
    return drive.waitNotBusyAskingEachWindow() != WaitResult::kEsc;
}

// Look-ahead off again after a reset, which may have turned it on.
void lookAheadOff(DriveHandle& drive) {
    ataSetFeatures(drive, ata_feature::kDisableReadLookAhead);
}

// Puts an entry at `count`; on a full list the warning, and false.
bool record(DefectList& list, int& count, DefectEntry entry, const char* overflowText,
            VerifyObserver& observer) {
    if (!list.put(count, entry)) {
        observer.tell(ReportKind::kWarning, overflowText);
        return false;
    }
    ++count;
    return true;
}

// The error register when the finished command ended with ERR; -1 when it did not, or when
// the drive is still busy (its ERR bit means nothing then). After a command the wait saw end
// (`step` kDone) its last status read says it; after a time-out the status is read afresh.
int errorAfterCommand(DriveHandle& drive, VerifyStep step) {
    const uint8_t status = step == VerifyStep::kDone ? drive.lastStatus() : drive.status();
    if ((status & ata_status::kBsy) || !(status & ata_status::kErr)) return -1;
    return drive.error();
}

void copyText(char* field, size_t size, const char* text) {
    std::snprintf(field, size, "%s", text);
}

// Where pass 2 stops in the pass-1 block at `lba`: its end, the chosen end or the drive's.
uint64_t pass2BlockEnd(const VerifyRun& run, uint64_t lba) {
    return std::min({lba + kBlockSectors, run.end, run.capacity});
}

// The sectors pass 2 verifies: those of every block of pass 1, a block listed twice once.
uint64_t pass2Sectors(VerifyRun& run) {
    uint64_t sectors = 0;
    uint64_t previousBlock = UINT64_MAX;
    for (int k = 0; k < run.count1; ++k) {
        DefectEntry block;
        run.list1.get(k, block);
        if (block.lba == previousBlock) continue;
        previousBlock = block.lba;
        const uint64_t last = pass2BlockEnd(run, block.lba);
        if (last > block.lba) sectors += last - block.lba;
    }
    return sectors;
}

}  // namespace

const char* pass1OverflowText() {
    return cp866("Дефектлист 1 прохода переполнен");
}
const char* pass2OverflowText() {
    return cp866("Дефектлист 2 прохода переполнен");
}

void fillVerifyParams(VerifyParams& params, uint64_t capacity, double pass1Limit,
                      double pass2Limit) {
    copyText(params.startText, sizeof params.startText, "0");
    std::snprintf(params.endText, sizeof params.endText, "%" PRIu64, capacity);
    std::snprintf(params.pass1Text, sizeof params.pass1Text, "%6.2lf", pass1Limit);
    std::snprintf(params.pass2Text, sizeof params.pass2Text, "%6.2lf", pass2Limit);
    params.useTimeLimit = 1;
}

uint64_t scanCapacity(DriveHandle& drive, bool lba48) {
    if (lba48) {
        const uint64_t sectors = readIdentifySectors48(drive);
        if (sectors != 0) return std::min(sectors, kLba48Limit);
    }
    return std::min<uint64_t>(readIdentifySectors(drive), kLba28Limit);
}

VerifyStep verifyStep(DriveHandle& drive, const VerifyRun& run, uint64_t lba, uint32_t count,
                      std::optional<double> limitMs) {
    if (lba48Chosen(run.lba48)) {
        ataVerify48(drive, lba, static_cast<uint16_t>(count));
    } else {
        ataVerify28(drive, static_cast<uint32_t>(lba), static_cast<uint8_t>(count));
    }
    const WaitResult waited =
        limitMs ? ataWaitNotBusyMs(drive, *limitMs) : drive.waitNotBusyAskingEachWindow();
    switch (waited) {
        case WaitResult::kReady:
            return VerifyStep::kDone;
        case WaitResult::kEsc:
            return VerifyStep::kEsc;
        case WaitResult::kTimedOut:
        case WaitResult::kGivenUp:
            break;
    }
    return VerifyStep::kTimedOut;
}

int takeVerifyRange(const VerifyParams& params, VerifyRun& run) {
    char text[sizeof params.startText];
    std::memcpy(text, params.startText, sizeof text);
    text[sizeof text - 1] = '\0';
    const uint64_t typedStart = parseLargeNumber(text);
    run.start = typedStart & ~uint64_t{kBlockSectors - 1};
    std::memcpy(text, params.endText, sizeof text);
    text[sizeof text - 1] = '\0';
    // Beyond the capacity there is nothing to verify: the last block ends at the last sector.
    run.end = std::min(parseLargeNumber(text), run.capacity);
    run.lba48 = params.lba48 & 1;
    run.useTimeLimit = params.useTimeLimit & 1;
    if (run.useTimeLimit) {
        char limit[sizeof params.pass1Text + 1] = {};
        std::memcpy(limit, params.pass1Text, sizeof params.pass1Text);
        std::sscanf(limit, "%lf", &run.pass1Limit);
        std::memcpy(limit, params.pass2Text, sizeof params.pass2Text);
        std::sscanf(limit, "%lf", &run.pass2Limit);
    }
    // The typed start counts too: 1000 .. 900 is a typing error even though the scan would
    // begin at 768.
    return run.start < run.end && typedStart < run.end ? 1 : 0;
}

int verifyPass1(DriveHandle& drive, VerifyRun& run, VerifyObserver& observer) {
    // Warm-up: the heads go to the start; Esc here is ignored.
    verifyStep(drive, run, run.start, blockCount(run, run.start), std::nullopt);
    observer.holdStatusLine(true);
    int result = 1;
    run.stoppedAt.reset();
    const uint64_t span = run.end - run.start;
    const std::optional<double> limit = limitOf(run, run.pass1Limit);
    uint64_t cur = run.start;
    for (; cur < run.end; cur += kBlockSectors) {
        observer.sectorsDone(cur - run.start, span);
        if ((cur & kRefreshMask) == 0) {
            observer.showLba(cur);
            observer.progress(cur - run.start, span);
        }
        if (observer.stopRequested()) {
            result = -1;
            break;
        }
        const VerifyStep step = verifyStep(drive, run, cur, blockCount(run, cur), limit);
        if (step == VerifyStep::kEsc) {
            result = -1;
            break;
        }
        bool stop = false;
        bool found = false;
        if (step == VerifyStep::kTimedOut) {
            stop = !resetAfterTimeout(drive);
            lookAheadOff(drive);
            if (!record(run.list1, run.count1, {cur, kAtaTimeoutCode}, pass1OverflowText(),
                        observer)) {
                result = -1;
                break;
            }
            found = true;
        }
        // Both are looked at: a block that timed out and then shows ERR (the repeated SET
        // FEATURES rejected, say) is listed twice.
        const int error = errorAfterCommand(drive, step);
        if (error >= 0) {
            if (!record(run.list1, run.count1, {cur, static_cast<uint16_t>(error)},
                        pass1OverflowText(), observer)) {
                result = -1;
                if (found) observer.defectsChanged(run.count1);
                break;
            }
            found = true;
        }
        if (found) observer.defectsChanged(run.count1);
        if (stop) {
            result = -1;
            break;
        }
    }
    if (result == 1) observer.progress(span, span);  // the refreshes stop short of the end
    if (result != 1) {
        // The LBA row is refreshed every few thousand sectors: a stopped pass shows where it
        // got to, the LBA its box names.
        run.stoppedAt = cur;
        observer.showLba(cur);
    }
    observer.sectorsDone(std::min(cur, run.end) - run.start, span);
    observer.holdStatusLine(false);
    observer.passEnded();
    return result;
}

int verifyPass2(DriveHandle& drive, VerifyRun& run, VerifyObserver& observer) {
    int result = 1;
    run.stoppedAt.reset();
    const uint64_t total = pass2Sectors(run);
    const std::optional<double> limit = limitOf(run, run.pass2Limit);
    uint64_t done = 0;
    uint64_t previousBlock = UINT64_MAX;
    for (int k = 0; k < run.count1 && result == 1; ++k) {
        DefectEntry block;
        run.list1.get(k, block);
        // A block listed twice (a time-out that then showed ERR) is looked at once.
        if (block.lba == previousBlock) continue;
        previousBlock = block.lba;
        const uint64_t last = pass2BlockEnd(run, block.lba);
        uint64_t cur = block.lba;
        for (; cur < last; ++cur) {
            observer.sectorsDone(done + (cur - block.lba), total);
            observer.showLba(cur);
            observer.progress(static_cast<uint64_t>(k), static_cast<uint64_t>(run.count1));
            if (observer.stopRequested()) {
                result = -1;
                run.stoppedAt = cur;
                break;
            }
            const VerifyStep step = verifyStep(drive, run, cur, 1, limit);
            if (step == VerifyStep::kEsc) break;  // gives up this block only
            bool found = false;
            if (step == VerifyStep::kTimedOut) {
                if (!resetAfterTimeout(drive)) break;
                lookAheadOff(drive);
                if (!record(run.list2, run.count2, {cur, kAtaTimeoutCode}, pass2OverflowText(),
                            observer)) {
                    result = -1;
                    run.stoppedAt = cur;
                    break;
                }
                found = true;
                drive.pause(kPass2PauseMs);
            }
            const int error = errorAfterCommand(drive, step);
            if (error >= 0) {
                if (!record(run.list2, run.count2, {cur, static_cast<uint16_t>(error)},
                            pass2OverflowText(), observer)) {
                    result = -1;
                    run.stoppedAt = cur;
                    if (found) observer.defectsChanged(run.count2);
                    break;
                }
                found = true;
            }
            if (found) observer.defectsChanged(run.count2);
        }
        // A block given up by Esc counts as done: the pass goes on with the next one.
        done += (result == 1 ? std::max(last, block.lba) : cur) - block.lba;
    }
    if (result == 1) {
        observer.progress(static_cast<uint64_t>(run.count1), static_cast<uint64_t>(run.count1));
    }
    observer.sectorsDone(result == 1 ? total : done, total);
    observer.passEnded();
    return result;
}

double measureVerifyTime(DriveHandle& drive, int pass) {
    constexpr int kRounds = 10;
    constexpr uint32_t kLimitTicks = 2;
    const uint64_t capacity = std::min<uint64_t>(readIdentifySectors(drive), kLba28Limit);
    // 100000 sectors below the end, 1000 apart; a smaller drive spreads the ten rounds over
    // what it has, so no LBA wraps below 0.
    uint64_t lba = 0;
    uint64_t stride = 1000;
    if (capacity >= 100000) {
        lba = capacity - 100000;
    } else {
        lba = capacity > kBlockSectors ? capacity - kBlockSectors : 0;
        stride = std::min<uint64_t>(stride, lba / (kRounds - 1));
    }
    double t[kRounds] = {};
    for (double& time : t) {
        drive.startStopwatch();
        ataVerify28(drive, static_cast<uint32_t>(lba), static_cast<uint8_t>(pass));
        if (waitNotBusyWholeTicks(drive, kLimitTicks) != WaitResult::kReady) return 999.0;
        time = drive.stopwatchMs();
        lba -= stride;
    }
    *std::max_element(t, t + kRounds) = 0.0;  // the first of equal maxima
    double sum = 0.0;
    for (double time : t) sum += time;
    return sum / (kRounds - 1);
}

double measuredLimitFloorMs() {
    constexpr double kFieldStepMs = 0.01;  // the last digit of "%6.2lf"
    const double stopwatchUnitMs = 500.0 / static_cast<double>(std::max<uint32_t>(tscPer500ms, 1));
    return std::max(kFieldStepMs, stopwatchUnitMs);
}

void verifyLimitsFromMeasurement(double pass0Ms, double pass1Ms, double& pass1Limit,
                                 double& pass2Limit) {
    const double floor = measuredLimitFloorMs();
    pass1Limit = std::max((std::ceil(pass0Ms) + 3.0) * 2.0, floor);
    pass2Limit = std::max(pass1Ms * 1.5, floor);
}
