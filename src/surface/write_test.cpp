#include "surface/write_test.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "ata/ata_transfer.h"
#include "ata/ata_wait.h"
#include "ata/drive_handle.h"
#include "services/parse_number.h"

WriteParams writeParams{};

namespace {

// Clears the low eight bits: 1000 becomes 768.
constexpr uint64_t kRoundMask = ~uint64_t{255};
// Zero bits under this mask mean a multiple of 4096, which is every 16th command at 256 sectors
// each.
constexpr uint64_t kRefreshMask = 4096 - 1;
constexpr uint8_t kImageFill = 0xEB;
constexpr char kMarker[] = "* MORV *";
constexpr int kMarkerOffset = 16;

// The field is copied into a longer zeroed buffer, so the parser finds a NUL even when the text
// fills its field completely.
bool readBound(const char* field, size_t size, uint64_t& value) {
    char text[32] = {};
    std::memcpy(text, field, std::min(size, sizeof text - 1));
    return parseWholeNumber(text, &value);
}

void sendWrite(DriveHandle& drive, const WritePlan& plan, uint64_t lba) {
    const uint32_t n = plan.sectorsPerCommand;
    if (lba48Chosen(plan.lba48)) {
        drive.issue(TaskFile::lba48(ata_cmd::kWriteSectorsExt, lba, static_cast<uint16_t>(n)));
        return;
    }
    // 256 goes as 0.
    drive.issue(TaskFile::lba28(ata_cmd::kWriteSectors, static_cast<uint32_t>(lba),
                                static_cast<uint8_t>(n)));
}

// The bounded wait of an ordinary command: false when it was given up.
bool waited(DriveHandle& drive, DriveCondition condition) {
    return drive.waitOrAsk(condition) == WaitResult::kReady;
}

// One command's data phase, right after the wait that saw BSY clear without ERR: each sector's
// image with its LBA, the drive asked before every block after the first. The status each wait
// read last says DRQ and ERR: the register is read once per poll and no more. False when the
// drive stopped asking, ended with ERR, or a wait was given up (then `abandoned` is set).
bool writeSectors(DriveHandle& drive, const WritePlan& plan, uint64_t lba, uint8_t* image,
                  bool& abandoned) {
    if ((drive.lastStatus() & ata_status::kDrq) == 0 &&
        !waited(drive, DriveCondition::kDataRequest)) {
        abandoned = true;
        return false;
    }
    for (uint32_t i = 0; i < plan.sectorsPerCommand; ++i) {
        const uint64_t sector = lba + i;
        for (int b = 0; b < 4; ++b) image[b] = static_cast<uint8_t>(sector >> (8 * b));
        if (i > 0 && !(drive.lastStatus() & ata_status::kDrq)) return false;
        // Each block ends with its BSY wait; the last one's is the command's end.
        if (!ataWriteBlocks32(drive, image, kSectorBytes)) return false;
    }
    return !drive.lastShowedErr();
}

}  // namespace

void fillWriteParams(WriteParams& params, uint64_t capacity) {
    params = WriteParams{};
    params.direction = 0;
    params.stepChoice = 1;
    params.lba48 = 0;
    std::snprintf(params.startText, sizeof params.startText, "%u", 0u);
    std::snprintf(params.endText, sizeof params.endText, "%" PRIu64, capacity);
}

int takeWritePlan(const WriteParams& params, uint64_t capacity, WritePlan& plan) {
    uint64_t start = 0, end = 0;
    if (!readBound(params.startText, sizeof params.startText, start) ||
        !readBound(params.endText, sizeof params.endText, end)) {
        return 0;
    }
    plan.start = start & kRoundMask;
    // The end is exclusive and is clipped before rounding. With a capacity of 1000, the texts
    // "300" and "5000" give 256 and 768; "300" and "500" both round to 256, which leaves an empty
    // range and returns 0.
    plan.end = std::min(end, capacity) & kRoundMask;
    plan.backward = params.direction == 1;
    plan.sectorsPerCommand = params.stepChoice == 1 ? 256 : 1;
    plan.lba48 = params.lba48 & 1;
    return plan.start < plan.end ? 1 : 0;
}

void fillWriteImage(uint8_t* sector) {
    std::memset(sector, kImageFill, kSectorBytes);
    // The size includes the NUL, so the marker takes bytes 16 to 24.
    std::memcpy(sector + kMarkerOffset, kMarker, sizeof kMarker);
}

WriteOutcome runWriteTest(DriveHandle& drive, const WritePlan& plan, WriteObserver& observer) {
    WriteOutcome outcome;
    uint8_t image[kSectorBytes];
    fillWriteImage(image);
    const uint64_t n = plan.sectorsPerCommand;
    const uint64_t span = plan.end - plan.start;
    const bool everySector = !plan.backward && n == 1;
    // Downward the first command writes the last block of the range, the last one its first.
    uint64_t cur = plan.backward ? plan.end - n : plan.start;
    const uint64_t steps = span / n;
    // Esc waits for the command in flight: a write's data phase is not left half done, and an
    // Esc read inside a wait would bring up the BSY dialog and count the step as failed.
    const AtaEscBetweenCommands escBetweenCommands(drive);
    uint64_t step = 0;
    for (; step < steps; ++step) {
        if ((cur & kRefreshMask) == 0 || everySector) {
            observer.showLba(cur);
            observer.progress(step * n, span);
        }
        if (observer.stopRequested()) {
            outcome.result = -1;
            outcome.stopped = true;
            outcome.stoppedAt = cur;
            break;
        }
        observer.holdStatusLine(true);
        sendWrite(drive, plan, cur);
        bool written = false;
        bool abandoned = false;
        if (!waited(drive, DriveCondition::kNotBusy)) {
            abandoned = true;
        } else if (!drive.lastShowedErr()) {
            written = writeSectors(drive, plan, cur, image, abandoned);
        }
        if (written) {
            observer.holdStatusLine(false);
        } else if (outcome.failedSteps++ == 0) {
            outcome.firstFailedLba = cur;
        }
        if (abandoned) {
            // The user gave the drive up in the BSY dialog: a drive that no longer answers
            // would otherwise ask again at every step of the range.
            outcome.result = -1;
            break;
        }
        if (plan.backward) {
            cur -= n;
        } else {
            cur += n;
        }
    }
    if (step == steps) observer.progress(span, span);
    observer.passEnded();
    return outcome;
}
