#include "surface/defect_hiding.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ata/ata_operations.h"
#include "ata/ata_transfer.h"
#include "ata/drive_handle.h"
#include "ata/identify_read.h"
#include "surface/surface_wait.h"
#include "text/cp866.h"

namespace {

constexpr unsigned kResetMs = 20;
constexpr unsigned kReadStallPauseMs = 100;
constexpr unsigned kVerifyStallPauseMs = 1000;
constexpr uint8_t kMarkerFill = 0xA5;
constexpr uint32_t kReadLimitTicks = 1;
constexpr double kMsPerTick = 55.0;
constexpr uint16_t kDefaultSectorsPerTrack = 63;

// The logical track of the drive's current geometry (word 56, else word 6).
uint16_t sectorsPerTrack(DriveHandle& drive) {
    IdentifyData id;
    if (!readIdentify(drive, id)) return kDefaultSectorsPerTrack;
    if (id.word[idw::kCurSectors] != 0) return id.word[idw::kCurSectors];
    if (id.word[idw::kSectorsPerTrack] != 0) return id.word[idw::kSectorsPerTrack];
    return kDefaultSectorsPerTrack;
}

// The readable sectors of a track, kept while FORMAT TRACK lays it down anew.
struct SavedSector {
    uint32_t lba;
    std::vector<uint8_t> data;
};

std::vector<SavedSector> saveTrack(DriveHandle& drive, uint32_t lba, uint16_t spt) {
    std::vector<SavedSector> saved;
    const uint32_t first = lba - lba % spt;
    for (uint32_t s = first; s < first + spt; ++s) {
        if (s == lba) continue;
        std::vector<uint8_t> data(kSectorBytes);
        // A sector that cannot be read is left to the format; so is one beyond the drive's end.
        if (ataReadSectors(drive, s, data.data(), 1)) saved.push_back({s, std::move(data)});
    }
    return saved;
}

void restoreTrack(DriveHandle& drive, const std::vector<SavedSector>& saved) {
    for (const SavedSector& s : saved) ataWriteSector(drive, s.lba, s.data.data());
}

class Stage {
  public:
    Stage(DriveHandle& drive, double pass2Limit, bool useTimeLimit, HidingObserver& observer)
        : drive_(drive),
          useTimeLimit_(useTimeLimit),
          verifyTicks_(static_cast<uint32_t>(pass2Limit * 1000.0 / kMsPerTick)),
          observer_(observer),
          spt_(sectorsPerTrack(drive)) {}

    // false when Esc ended a wait or a wait was given up in the BSY dialog (abandoned());
    // `failed` tells how the sector came out. A sector whose wait was given up is not hidden:
    // the status read after it belongs to a drive that is still busy, so nothing it says can
    // count as a hidden sector; and the hiding stops there, as the dialog's choice says.
    bool hide(uint32_t lba, bool& failed) {
        abandoned_ = false;
        // Preset so that a stop during the marker write leaves the sector as failed.
        failed = true;
        // Each step returns false only for Esc; an abandoned wait shows up in the flag alone,
        // hence both tests after each step.
        if (!writeMarker(lba) || abandoned_) return false;
        if (!readBack(lba, failed) || abandoned_) return false;
        if (failed && (!format(lba, failed) || abandoned_)) return false;
        return true;
    }
    bool abandoned() const { return abandoned_; }

  private:
    bool wait() {
        const WaitResult result = drive_.waitNotBusyAskingEachWindow();
        if (result == WaitResult::kGivenUp) abandoned_ = true;
        return result != WaitResult::kEsc;
    }
    // Every command of the stage: one sector at `lba`.
    void send(uint32_t lba, uint8_t command) { drive_.issue(TaskFile::lba28(command, lba, 1)); }
    uint8_t status() { return drive_.status(); }
    // The step's own limit ran out: false when the drive finished within it.
    bool stalled(uint32_t ticks) {
        return waitNotBusyWholeTicks(drive_, ticks) != WaitResult::kReady;
    }

    bool writeMarker(uint32_t lba) {
        observer_.showStep(HidingStep::kWrite);
        send(lba, ata_cmd::kWriteSectors);
        fillHidingMarker(buffer_, lba);
        if (!wait()) return false;
        // A drive that refuses the command never asks for the data: nothing is sent then.
        if (!(status() & ata_status::kErr) && (status() & ata_status::kDrq)) {
            ataWriteBlocks32(drive_, buffer_, kSectorBytes);
        }
        const bool ok = wait();
        observer_.showStep(HidingStep::kNone);
        return ok;
    }

    bool readBack(uint32_t lba, bool& failed) {
        observer_.showStep(HidingStep::kRead);
        failed = false;
        send(lba, ata_cmd::kReadSectorsNoRetry);
        if (useTimeLimit_) {
            if (stalled(kReadLimitTicks)) {
                drive_.softReset(kResetMs);
                if (!wait()) return false;
                failed = true;
                drive_.pause(kReadStallPauseMs);
            }
        } else if (!wait()) {
            return false;
        }
        const uint8_t s = status();
        if (s & ata_status::kErr) failed = true;
        if (s & ata_status::kDrq) {
            std::memset(buffer_, 0, sizeof buffer_);
            ataReadData(drive_, buffer_, sizeof buffer_);
            if (buffer_[kSectorBytes - 1] != kMarkerFill) failed = true;
        } else {
            failed = true;
        }
        observer_.showStep(HidingStep::kNone);
        return true;
    }

    bool format(uint32_t lba, bool& failed) {
        const std::vector<SavedSector> saved = saveTrack(drive_, lba, spt_);
        observer_.showStep(HidingStep::kFormat);
        std::memset(buffer_, 0, sizeof buffer_);
        buffer_[0] = 0x40;
        buffer_[1] = 0x01;
        send(lba, ata_cmd::kFormatTrack);
        if (!wait()) return false;
        if (!(status() & ata_status::kErr) &&
            drive_.waitOrAsk(DriveCondition::kDataRequest) == WaitResult::kReady) {
            ataWriteData(drive_, buffer_, sizeof buffer_);
            // The drive lays the track down after it has the table and stays busy meanwhile. A
            // command written then is ignored, and the status read after it would be the
            // format's: only a verify sent to a drive that has finished can judge the sector.
            if (!wait()) return false;
            if (!abandoned_ && !(status() & ata_status::kErr) && !verifyAfterFormat(lba, failed)) {
                return false;
            }
            // The format has emptied the track: its good sectors get their data back, unless
            // the drive no longer answers.
            if (!abandoned_ && drive_.waitOrAsk(DriveCondition::kNotBusy) != WaitResult::kReady) {
                abandoned_ = true;
            }
            if (!abandoned_) restoreTrack(drive_, saved);
        }
        observer_.showStep(HidingStep::kNone);
        return true;
    }

    // The read-back after a format: `failed` stays set unless the verify ends in time without
    // ERR. False when Esc ended the wait.
    bool verifyAfterFormat(uint32_t lba, bool& failed) {
        send(lba, ata_cmd::kReadVerify);
        if (useTimeLimit_) {
            if (stalled(verifyTicks_)) {
                drive_.softReset(kResetMs);
                drive_.pause(kVerifyStallPauseMs);
                return true;
            }
        } else if (!wait()) {
            return false;
        }
        if (!abandoned_ && !(status() & (ata_status::kErr | ata_status::kBsy))) failed = false;
        return true;
    }

    DriveHandle& drive_;
    bool useTimeLimit_;
    // Used only when the time limit is on.
    uint32_t verifyTicks_;
    HidingObserver& observer_;
    uint16_t spt_;
    // Tells a wait given up in the BSY dialog from a plain Esc; hide() clears it for each sector.
    bool abandoned_ = false;
    uint8_t buffer_[kSectorBytes] = {};
};

}  // namespace

void fillHidingMarker(uint8_t* sector, uint32_t lba) {
    std::memset(sector, kMarkerFill, kSectorBytes);
    // LBA 00123456h gives 56 34 12 00, then a zero byte, then A5h up to the end. `sector` must
    // have room for kSectorBytes.
    for (int i = 0; i < 4; ++i) sector[i] = static_cast<uint8_t>(lba >> (8 * i));
    sector[4] = 0;
}

int hideDefects(DriveHandle& drive, DefectList& list, int count, double pass2Limit,
                bool useTimeLimit, HidingObserver& observer, HidingCounts& counts) {
    Stage stage(drive, pass2Limit, useTimeLimit, observer);
    int beyond28 = 0;
    uint64_t firstBeyond = 0;
    int result = 1;
    int k = 0;
    for (; k < count; ++k) {
        observer.sectorsDone(static_cast<uint64_t>(k), static_cast<uint64_t>(count));
        DefectEntry entry;
        list.get(k, entry);
        const bool reachable = entry.lba < kLba28Limit;
        if (reachable) {
            drive.softReset(kResetMs);
            if (drive.waitNotBusyAskingEachWindow() == WaitResult::kEsc) {
                result = -1;
                break;
            }
        }
        observer.showLba(entry.lba);
        if (observer.stopRequested()) {
            result = -1;
            break;
        }
        bool failed = true;
        if (!reachable) {
            if (beyond28++ == 0) firstBeyond = entry.lba;
        } else if (!stage.hide(static_cast<uint32_t>(entry.lba), failed)) {
            observer.showStep(HidingStep::kNone);
            if (stage.abandoned()) {
                ++counts.notHidden;
                observer.showCounts(counts.hidden, counts.notHidden);
            }
            result = -1;
            break;
        }
        if (failed) {
            ++counts.notHidden;
        } else {
            ++counts.hidden;
        }
        observer.showCounts(counts.hidden, counts.notHidden);
    }
    observer.sectorsDone(static_cast<uint64_t>(k), static_cast<uint64_t>(count));
    if (beyond28 != 0) {
        char text[200];
        std::snprintf(text, sizeof text,
                      cp866("LBA выше 28 бит не скрываются: %d\nпервый LBA = %" PRIu64), beyond28,
                      firstBeyond);
        observer.tell(ReportKind::kError, text);
    }
    return result;
}
