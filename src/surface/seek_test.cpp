#include "surface/seek_test.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ata/ata_operations.h"
#include "ata/ata_transfer.h"
#include "ata/ata_wait.h"
#include "ata/drive_handle.h"
#include "services/parse_number.h"
#include "surface/surface_wait.h"
#include "text/cp866.h"

const char seekPatternWord[5] = "Seek";

namespace {

constexpr unsigned kResetMs = 20;
constexpr uint32_t kTicksPerMinute = 1080;
constexpr size_t kSectorWords = kSectorBytes / 2;
// A read can come back changed without any error showing (a bad cable, a failing controller):
// the old contents are taken only from two clean reads that agree, out of at most four.
constexpr int kSaveReads = 4;
// A restore that does not read back as the old contents is written again, up to this often.
constexpr int kRestoreTries = 3;

// The field is copied so that the text always ends in a zero, at most 15 characters long. With
// `whole` the parser may reject the text; without it the parsed value is taken as it comes and the
// result is true.
bool readBound(const char* field, size_t size, bool whole, uint64_t& value) {
    char text[16] = {};
    std::memcpy(text, field, std::min(size, sizeof text - 1));
    if (whole) return parseWholeNumber(text, &value);
    value = parseLargeNumber(text);
    return true;
}

// %i also reads hexadecimal and octal: "0x10" gives 16 and "010" gives 8. Text without a number
// gives 0, and larger values keep their low 16 bits, so 65636 becomes 100.
uint16_t readShort(const char* field, size_t size) {
    char text[8] = {};
    std::memcpy(text, field, std::min(size, sizeof text - 1));
    int value = 0;
    std::sscanf(text, "%i", &value);
    return static_cast<uint16_t>(value);
}

// The modes that overwrite sectors; takeSeekPlan parses their bounds with the stricter parser.
bool writing(SeekMode mode) {
    return mode == SeekMode::kWriteRead || mode == SeekMode::kKeepData;
}

// What one visit of an LBA came to.
enum class Visit { kDone, kTimeout, kMismatch };

// One timed read of a sector.
enum class Read { kOk, kFailed, kTimeout };

class SeekRun {
  public:
    SeekRun(DriveHandle& drive, const SeekPlan& plan, SeekObserver& observer)
        : drive_(drive), plan_(plan), observer_(observer) {
        for (size_t i = 0; i < kSectorBytes; i += 4) std::memcpy(pattern_ + i, seekPatternWord, 4);
    }

    SeekExit run() {
        SeekPath path(plan_);
        const TickTimer timer(drive_);
        const uint32_t limit = static_cast<uint32_t>(plan_.minutes) * kTicksPerMinute;
        drive_.issue(TaskFile::lba28(ata_cmd::kReadVerify, plan_.start, 1));
        drive_.waitNotBusyAskingEachWindow();  // warm-up
        for (;;) {
            if (observer_.stopRequested()) return SeekExit::kEsc;
            if (plan_.minutes != 0 && timer.passedWhole(limit)) {
                sendStandby();
                observer_.passEnded();
                observer_.tell(ReportKind::kInformation, seekTimeLimitText());
                return SeekExit::kTimeLimit;
            }
            cur_ = path.current();
            observer_.showMoved(moved_);
            observer_.showLba(cur_);
            // On either failure the drive is settled, and the sector's old contents put back,
            // before the box: the user reads it with the sector already as it was.
            switch (visit()) {
                case Visit::kDone:
                    break;
                case Visit::kTimeout:
                    settle();
                    tellWithLba(ReportKind::kError, cp866("Превышено время ожидания\nLBA = %lu"));
                    tellIfNotRestored();
                    return SeekExit::kTimeout;
                case Visit::kMismatch:
                    settle();
                    tellWithLba(ReportKind::kError,
                                cp866("не совпадают записанные данные, LBA = %lu"));
                    tellIfNotRestored();
                    return SeekExit::kMismatch;
            }
            path.next();
        }
    }

  private:
    // `format` must hold exactly one %lu, which takes the current LBA.
    void tellWithLba(ReportKind kind, const char* format) {
        char text[120];
        std::snprintf(text, sizeof text, format, static_cast<unsigned long>(cur_));
        observer_.tell(kind, text);
    }

    // Every command of a visit: one sector at `cur_`.
    void send(uint8_t command) { drive_.issue(TaskFile::lba28(command, cur_, 1)); }
    void sendStandby() {
        CommandBlock block = kStandbyImmediateTemplate;
        block[CommandBlock::kDeviceHead] = ata_device_head::kLbaMode;
        drive_.issue(TaskFile::of(block));
    }
    // True when the drive finished within the time-out.
    bool timed() { return ataWaitNotBusyMs(drive_, plan_.timeoutMs) == WaitResult::kReady; }
    uint8_t status() { return drive_.status(); }
    // The data phase of a finished command, if the drive offers one: it raises DRQ together
    // with clearing BSY, or never (a rejected command), so nothing waits here.
    bool dataOffered() { return (status() & ata_status::kDrq) != 0; }

    void tellIfNotRestored() {
        if (!notRestored_) return;
        tellWithLba(ReportKind::kError,
                    cp866("Не восстановлено прежнее содержимое сектора, LBA = %lu"));
    }

    // Reset and stop the drive after a failed visit; before it stops, the sector's old contents
    // go back when the pattern may be on it, each write read back.
    void settle() {
        drive_.softReset(kResetMs);
        drive_.waitNotBusyAskingEachWindow();
        if (dirty_) {
            dirty_ = false;
            notRestored_ = !restoreAfterReset();
        }
        sendStandby();
        drive_.waitNotBusyAskingEachWindow();
    }

    // The drive's own waits, not the test's time-out: a slow drive is no reason to leave the
    // pattern on the sector.
    bool restoreAfterReset() {
        for (int i = 0; i < kRestoreTries; ++i) {
            uint8_t back[kSectorBytes];
            if (ataWriteSector(drive_, cur_, saved_) && ataReadSectors(drive_, cur_, back, 1) &&
                std::memcmp(back, saved_, kSectorBytes) == 0) {
                return true;
            }
        }
        return false;
    }

    Visit visit() {
        switch (plan_.mode) {
            case SeekMode::kVerify:
                send(ata_cmd::kReadVerify);
                return timed() ? Visit::kDone : Visit::kTimeout;
            case SeekMode::kSeekOnly:
                send(ata_cmd::kSeek);
                return timed() ? Visit::kDone : Visit::kTimeout;
            case SeekMode::kWriteRead:
                return writeAndCompare();
            case SeekMode::kKeepData: {
                const Read saved = saveOldContents();
                if (saved == Read::kTimeout) return Visit::kTimeout;
                // A sector whose contents could not be read for sure is not overwritten.
                if (saved == Read::kFailed) return Visit::kDone;
                const Visit v = writeAndCompare();
                if (v != Visit::kDone) return v;
                return putBack();
            }
        }
        return Visit::kDone;
    }

    // READ SECTORS of `cur_` into `data` with timed waits. The data is taken whenever the drive
    // offers it; kOk only when it offered it without ERR and ended without ERR and without a
    // data request left up (the whole sector came).
    Read readSector(uint8_t* data) {
        send(ata_cmd::kReadSectors);
        if (!timed()) return Read::kTimeout;
        const uint8_t offered = status();
        if (offered & ata_status::kDrq) {
            uint16_t words[kSectorWords];
            drive_.readData16(words, kSectorWords);
            moved_ += kSectorBytes;
            for (size_t i = 0; i < kSectorWords; ++i) {
                data[2 * i] = static_cast<uint8_t>(words[i]);
                data[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
            }
        }
        if (!timed()) return Read::kTimeout;
        const bool clean = (offered & (ata_status::kDrq | ata_status::kErr)) == ata_status::kDrq &&
                           (status() & (ata_status::kDrq | ata_status::kErr)) == 0;
        return clean ? Read::kOk : Read::kFailed;
    }

    // The old contents into saved_, from two clean reads in a row that agree: kFailed when
    // kSaveReads reads gave no such pair.
    Read saveOldContents() {
        uint8_t previous[kSectorBytes];
        bool havePrevious = false;
        for (int i = 0; i < kSaveReads; ++i) {
            uint8_t data[kSectorBytes];
            const Read r = readSector(data);
            if (r == Read::kTimeout) return r;
            if (r == Read::kFailed) {
                havePrevious = false;
                continue;
            }
            if (havePrevious && std::memcmp(previous, data, kSectorBytes) == 0) {
                std::memcpy(saved_, data, kSectorBytes);
                return Read::kOk;
            }
            std::memcpy(previous, data, kSectorBytes);
            havePrevious = true;
        }
        return Read::kFailed;
    }

    void sendSector(const uint8_t* data) {
        uint16_t words[kSectorWords];
        for (size_t i = 0; i < kSectorWords; ++i) {
            words[i] = static_cast<uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
        }
        drive_.writeData16(words, kSectorWords);
        moved_ += kSectorBytes;
    }

    // WRITE SECTORS of `data` to `cur_`, then READ SECTORS, with timed waits: kMismatch when
    // what came back differs (or nothing came).
    Visit writeAndReadBack(const uint8_t* data) {
        send(ata_cmd::kWriteSectors);
        if (!timed()) return Visit::kTimeout;
        if (dataOffered()) sendSector(data);
        if (!timed()) return Visit::kTimeout;
        uint8_t readBack[kSectorBytes];
        // What a rejected read leaves can never equal what was written.
        for (size_t i = 0; i < kSectorBytes; ++i) readBack[i] = static_cast<uint8_t>(~data[i]);
        if (readSector(readBack) == Read::kTimeout) return Visit::kTimeout;
        return std::memcmp(readBack, data, kSectorBytes) == 0 ? Visit::kDone : Visit::kMismatch;
    }

    Visit writeAndCompare() {
        for (int b = 0; b < 4; ++b) pattern_[b] = static_cast<uint8_t>(cur_ >> (8 * b));
        // From the command on the pattern may be on the sector, whatever the status shows
        // (a data request that came and went may still have taken the data).
        if (plan_.mode == SeekMode::kKeepData) dirty_ = true;
        return writeAndReadBack(pattern_);
    }

    // The old contents back, read back and compared; a restore that reads back different is
    // written again. Still different after kRestoreTries: a mismatch, and the failure path
    // tries once more after a reset.
    Visit putBack() {
        for (int i = 0; i < kRestoreTries; ++i) {
            const Visit v = writeAndReadBack(saved_);
            if (v == Visit::kTimeout) return v;
            if (v == Visit::kDone) {
                dirty_ = false;
                return v;
            }
        }
        return Visit::kMismatch;
    }

    DriveHandle& drive_;
    const SeekPlan& plan_;
    SeekObserver& observer_;
    uint32_t cur_ = 0;
    bool dirty_ = false;        // the pattern may be on a sector whose old contents are in saved_
    bool notRestored_ = false;  // the failure path could not put the old contents back
    uint64_t moved_ = 0;        // bytes through the data port
    uint8_t pattern_[kSectorBytes];
    uint8_t saved_[kSectorBytes] = {};
};

}  // namespace

const char* seekTimeLimitText() {
    return cp866("Время выполнения теста истекло");
}

void fillSeekParams(SeekParams& params, uint32_t capacity) {
    params = SeekParams{};
    params.order = 0;
    params.sectorMode = 1;
    std::snprintf(params.startText, sizeof params.startText, "0");
    // A 28-bit capacity has at most nine digits.
    const uint32_t last = capacity >= 2 ? std::min<uint32_t>(capacity, kLba28Limit) - 2 : 0;
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(last));
    std::memcpy(params.endText, text, sizeof params.endText - 1);
    std::snprintf(params.timeoutText, sizeof params.timeoutText, "100");
    std::snprintf(params.minutesText, sizeof params.minutesText, "0");
}

// On an error the order, mode, time-out and minutes of `plan` are already set, but start and end
// are not.
SeekRangeError takeSeekPlan(const SeekParams& params, uint64_t capacity, SeekPlan& plan) {
    plan.order = static_cast<SeekOrder>(params.order);
    plan.mode = static_cast<SeekMode>(params.sectorMode);
    plan.timeoutMs = readShort(params.timeoutText, sizeof params.timeoutText);
    plan.minutes = readShort(params.minutesText, sizeof params.minutesText);
    uint64_t start = 0, end = 0;
    const bool whole = writing(plan.mode);
    if (!readBound(params.startText, sizeof params.startText, whole, start) ||
        !readBound(params.endText, sizeof params.endText, whole, end)) {
        return SeekRangeError::kBadRange;
    }
    // Tested before the order of the bounds, so an LBA out of reach gets its own answer. It also
    // makes the narrowing to 32 bits below lossless.
    if (start >= kLba28Limit || end >= kLba28Limit) return SeekRangeError::kBeyond28Bit;
    if (start >= end) return SeekRangeError::kBadRange;
    if (plan.order == SeekOrder::kButterfly) {
        // 0 to 999 becomes 0 to 998. A span of 1 shrinks to 0 and is rejected by the next line.
        if ((end - start) % 2 != 0) end -= 1;  // the butterfly needs an even span
        if (end - start < 2) return SeekRangeError::kBadRange;
    }
    // Zero is tested first because capacity - 1 would wrap to the largest value and let every end
    // pass.
    if (capacity == 0 || end > capacity - 1) return SeekRangeError::kBadRange;
    plan.start = static_cast<uint32_t>(start);
    plan.end = static_cast<uint32_t>(end);
    return SeekRangeError::kNone;
}

SeekPath::SeekPath(const SeekPlan& plan)
    : order_(plan.order), start_(plan.start), end_(plan.end), cur_(plan.start) {}

// A linear congruential generator that relies on unsigned wrap-around. The top 31 bits are taken
// because the low bits of such a generator repeat after short periods.
uint32_t SeekPath::random() {
    seed_ = seed_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(seed_ >> 33);
}

void SeekPath::next() {
    switch (order_) {
        case SeekOrder::kLinear:
            // Sweeps back and forth without repeating an end: 0 to 3, starting upwards, gives 0 1
            // 2 3 2 1 0 1.
            if (dir_ == 1) {
                if (++cur_ >= end_) dir_ = 2;
            } else {
                if (--cur_ <= start_) dir_ = 1;
            }
            return;
        case SeekOrder::kButterfly: {
            // Alternates between both ends while off_ moves inwards, then outwards: 0 to 6 from
            // off_ 0 gives 0 6 1 5 2 4 3 2 4 1 5 0 6. The middle has no partner and is visited
            // once per pass. With an odd span such as 0 to 5 this would give 0 5 1 4 2 and never
            // reach 3.
            const uint32_t half = (end_ - start_) / 2;
            if (cur_ - start_ < half) {
                cur_ = end_ - off_;
                return;
            }
            if (dir_ == 1) {
                if (++off_ >= half) dir_ = 2;
            } else {
                if (--off_ == 0) dir_ = 1;
            }
            cur_ = start_ + off_;
            return;
        }
        case SeekOrder::kRandom:
            // Draws from start_ up to end_ - 1; end_ itself does not come up. The span must not be
            // 0, which takeSeekPlan ensures by rejecting start >= end.
            cur_ = start_ + random() % (end_ - start_);
            return;
    }
}

SeekExit runSeekTest(DriveHandle& drive, const SeekPlan& plan, SeekObserver& observer) {
    SeekRun run(drive, plan, observer);
    return run.run();
}
