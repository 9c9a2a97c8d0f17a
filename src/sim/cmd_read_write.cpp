// The medium commands: READ SECTORS (20h, 21h, 24h), WRITE SECTORS (30h, 31h, 34h), READ/WRITE
// MULTIPLE (C4h, 29h, C5h, 39h), READ VERIFY SECTORS (40h, 41h, 42h), SEEK (70h) and FORMAT TRACK
// (50h, the whole track of the LBA).
//
// A read delivers one 512-byte DRQ block per sector; READ MULTIPLE one block of the multiple count
// (SET MULTIPLE MODE) of sectors, the last block of a command holding what is left. Sector k is off
// the platter at a time that the timing model gives (position, then one sector time per sector,
// plus the slow sectors' extra); the host may read it then or later, and the drive is BSY between
// blocks until the next sector is there. A read stops at the first defective sector with UNC (or
// IDNF) and that LBA in the task file, after the blocks before it have been delivered (READ
// MULTIPLE: the whole blocks before the one that holds it). WRITE MULTIPLE takes a block of the
// multiple count at a time.
//
// The medium is reached in runs: a read takes the command's sectors (up to the failing one, at
// most kReadAheadSectors at a time) when its first block is due and hands them out block by
// block; a write stores each DRQ block as it arrives. A medium that cannot store a block (an
// image the host cannot write) ends the command with a write fault: DF, ERR and ABRT, the
// first sector not stored in the task file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "sim/command_table.h"
#include "sim/drive.h"

namespace sim {

namespace {

bool isExt(uint8_t opcode) {
    return opcode == op::kReadSectorsExt || opcode == op::kWriteSectorsExt ||
           opcode == op::kReadVerifyExt || opcode == op::kReadMultipleExt ||
           opcode == op::kWriteMultipleExt;
}
bool isMultiple(uint8_t opcode) {
    return opcode == op::kReadMultiple || opcode == op::kReadMultipleExt ||
           opcode == op::kWriteMultiple || opcode == op::kWriteMultipleExt;
}
bool withRetries(uint8_t opcode) {
    return opcode != op::kReadSectorsNoRetry && opcode != op::kReadVerifyNoRetry;
}

// The sectors a command may reach: the user capacity, and for 28-bit commands what 28 bits
// can address.
uint64_t addressLimit(Drive& d, bool ext) {
    uint64_t limit = d.address().sectors;
    return ext ? limit : std::min<uint64_t>(limit, 0x10000000ull);
}

// IDNF when [lba, lba + count) is not all within the limit; the task file names the first
// sector that is not.
bool checkRange(Drive& d, uint64_t lba, uint64_t count, bool ext) {
    uint64_t limit = addressLimit(d, ext);
    if (lba < limit && count <= limit - lba) return true;
    d.setResultLba(lba < limit ? limit : (lba == UINT64_MAX ? 0 : lba), ext);
    d.fail(error::kIdnf);
    return false;
}

// Takes the command's address range into the transfer; false (after IDNF) when it is out of
// range.
bool beginTransfer(Drive& d, bool ext) {
    uint64_t lba = d.commandLba(ext);
    uint32_t count = d.commandCount(ext);
    if (!checkRange(d, lba, count, ext)) return false;
    Transfer& t = d.transfer();
    t = Transfer{};
    t.lba = lba;
    t.remaining = count;
    t.ext = ext;
    if (isMultiple(d.opcode())) t.blockSectors = d.features().multipleCount;
    return true;
}

// READ/WRITE MULTIPLE without a multiple count set (SET MULTIPLE MODE) abort.
bool multipleModeSet(Drive& d) {
    if (!isMultiple(d.opcode()) || d.features().multipleCount != 0) return true;
    d.abort();
    return false;
}

uint8_t errorFor(SectorFaultKind kind) {
    return kind == SectorFaultKind::IdNotFound ? error::kIdnf : error::kUnc;
}

uint64_t slowNsAt(Drive& d, uint64_t lba) {
    auto f = d.faults().sectorFault(lba);
    return f && f->kind == SectorFaultKind::Slow ? static_cast<uint64_t>(f->slowMs) * 1000000u : 0;
}

// ---- reads ----

// 1 MiB: a whole 256-sector command, and large 48-bit ones in a few accesses.
constexpr uint32_t kReadAheadSectors = 2048;

void deliverBlock(Drive& d);

// The `n` sectors from t.lba into the DRQ buffer, from the sectors read ahead; when they are
// not there, the next run of the command is read first.
void takeFromMedium(Drive& d, uint32_t n) {
    Transfer& t = d.transfer();
    std::vector<uint8_t>& ahead = d.readAhead();
    if (t.lba < t.aheadLba || t.lba + n > t.aheadLba + t.aheadSectors) {
        uint64_t end = t.lba + t.remaining;
        if (t.failLba) end = std::min(end, *t.failLba);
        const auto run = static_cast<uint32_t>(
            std::clamp<uint64_t>(end - t.lba, n, std::max(kReadAheadSectors, n)));
        if (ahead.size() < size_t{run} * kSectorBytes) ahead.resize(size_t{run} * kSectorBytes);
        d.medium().readRun(t.lba, run, ahead.data());
        t.aheadLba = t.lba;
        t.aheadSectors = run;
    }
    std::memcpy(d.buffer(), ahead.data() + (t.lba - t.aheadLba) * kSectorBytes,
                size_t{n} * kSectorBytes);
}

// How long after sector `lba - 1` sector `lba` is off the platter (with the retries of a failing
// one); without latency only an injected slow sector costs time.
uint64_t nextSectorNs(Drive& d, uint64_t lba) {
    Transfer& t = d.transfer();
    if (d.timing().zeroLatency()) return slowNsAt(d, lba);
    uint64_t ns = d.timing().sectorNs(lba) + slowNsAt(d, lba);
    if (t.failLba && *t.failLba == lba) ns += d.timing().errorRecoveryNs(withRetries(d.opcode()));
    return ns;
}

// When the block from t.lba is ready to go (t.readyNs is when its first sector is): its last
// sector, or the failing sector within it. Leaves t.readyNs at that sector.
uint64_t blockReadyNs(Drive& d) {
    Transfer& t = d.transfer();
    uint32_t n = t.nextBlock();
    for (uint32_t i = 1; i < n; ++i) {
        if (t.failLba && *t.failLba < t.lba + i) break;
        t.readyNs += nextSectorNs(d, t.lba + i);
    }
    return t.readyNs;
}

void blockTaken(Drive& d) {
    Transfer& t = d.transfer();
    uint32_t n = t.nextBlock();
    t.lba += n;
    t.remaining -= n;
    if (t.remaining == 0) {
        d.timing().moveHead(t.lba);
        d.complete();
        return;
    }
    if (d.timing().zeroLatency()) {
        // No mechanics, but an injected slow sector still costs its time.
        t.readyNs = d.eventNs() + slowNsAt(d, t.lba);
        d.at(blockReadyNs(d), deliverBlock);
        return;
    }
    t.readyNs += nextSectorNs(d, t.lba);
    uint64_t ready = blockReadyNs(d);
    d.at(std::max(ready, d.eventNs() + d.timing().blockTurnaroundNs()), deliverBlock);
}

void deliverBlock(Drive& d) {
    Transfer& t = d.transfer();
    uint32_t n = t.nextBlock();
    if (t.failLba && *t.failLba < t.lba + n) {
        d.timing().moveHead(*t.failLba + 1);
        d.setResultLba(*t.failLba, t.ext);
        d.fail(t.failError);
        return;
    }
    takeFromMedium(d, n);
    d.sendBlock(n * kSectorBytes, blockTaken);
}

// Finds where the transfer will fail and returns when its first sector is ready.
uint64_t firstSectorReady(Drive& d) {
    Transfer& t = d.transfer();
    RangeOutcome outcome = d.faults().examine(t.lba, t.remaining);
    if (outcome.failedLba) {
        t.failLba = outcome.failedLba;
        t.failError = errorFor(outcome.failure);
    }
    if (d.timing().zeroLatency()) return d.eventNs() + slowNsAt(d, t.lba);
    uint64_t ready = d.eventNs() + d.timing().positionNs(t.lba, d.eventNs()) +
                     d.timing().sectorNs(t.lba) + slowNsAt(d, t.lba);
    if (t.failLba && *t.failLba == t.lba)
        ready += d.timing().errorRecoveryNs(withRetries(d.opcode()));
    return ready;
}

void readSectors(Drive& d) {
    if (!multipleModeSet(d) || !beginTransfer(d, isExt(d.opcode()))) return;
    d.transfer().readyNs = firstSectorReady(d);
    d.at(blockReadyNs(d), deliverBlock);
}

// ---- verify ----

void verifyDone(Drive& d) {
    Transfer& t = d.transfer();
    if (t.failLba) {
        d.setResultLba(*t.failLba, t.ext);
        d.fail(t.failError);
        return;
    }
    d.complete();
}

// The verify of [lba, lba + count) begun at `atNs`, worked out without changing the drive: where
// it stops and how long it takes.
struct VerifyPlan {
    RangeOutcome outcome;
    uint64_t end;  // the sector after the last one the heads pass over
    uint64_t ns;
};

VerifyPlan planVerify(Drive& d, uint64_t lba, uint64_t count, uint64_t atNs) {
    VerifyPlan p{d.faults().examine(lba, count), lba + count, 0};
    if (p.outcome.failedLba) p.end = *p.outcome.failedLba + 1;
    if (d.timing().zeroLatency()) {
        p.ns = p.outcome.slowNs;
        return p;
    }
    const TimingModel& tm = d.timing();
    p.ns = tm.positionNsFromHead(lba, atNs) + (p.end - lba) * tm.sectorNs(lba) + p.outcome.slowNs;
    if (p.outcome.failedLba) p.ns += tm.errorRecoveryNs(withRetries(d.opcode()));
    return p;
}

void readVerify(Drive& d) {
    if (!beginTransfer(d, isExt(d.opcode()))) return;
    Transfer& t = d.transfer();
    const VerifyPlan plan = planVerify(d, t.lba, t.remaining, d.eventNs());
    if (plan.outcome.failedLba) {
        t.failLba = plan.outcome.failedLba;
        t.failError = errorFor(plan.outcome.failure);
    }
    if (!d.timing().zeroLatency()) d.timing().moveHead(plan.end);
    d.after(plan.ns, verifyDone);
}

// A verify within range, begun at `atNs`, keeps BSY up for all of its time and changes nothing
// else the host can see before its end; one out of range ends at once with IDNF.
uint64_t verifyQuietNs(Drive& d, uint64_t atNs) {
    const bool ext = isExt(d.opcode());
    const uint64_t lba = d.commandLba(ext), limit = addressLimit(d, ext);
    const uint32_t count = d.commandCount(ext);
    if (!(lba < limit && count <= limit - lba)) return 0;
    return planVerify(d, lba, count, atNs).ns;
}

// ---- writes ----

void blockReceived(Drive& d);

void askNextBlock(Drive& d) {
    d.receiveBlock(d.transfer().nextBlock() * kSectorBytes, blockReceived, true);
}

void blockReceived(Drive& d) {
    Transfer& t = d.transfer();
    uint32_t n = t.nextBlock();
    bool timed = !d.timing().zeroLatency() && !d.features().writeCache;
    uint64_t ns = timed ? d.timing().positionNs(t.lba, d.eventNs()) : 0;
    // The sectors before the first whose ID is not found are written, in one run.
    uint32_t writable = 0;
    while (writable < n) {
        auto fault = d.faults().sectorFault(t.lba + writable);
        if (fault && fault->kind == SectorFaultKind::IdNotFound) break;
        ++writable;
    }
    const uint32_t stored = d.medium().writeRun(t.lba, writable, d.buffer());
    for (uint32_t i = 0; i < stored; ++i) {
        // A pending sector is rewritten onto a spare: the drive reallocates it.
        if (d.faults().sectorFault(t.lba))
            d.sectorsReallocated(d.faults().rewrite(t.lba, 1).size());
        if (timed) ns += d.timing().sectorNs(t.lba);
        ++t.lba;
        --t.remaining;
    }
    if (stored < writable) {
        d.setResultLba(t.lba, t.ext);
        d.fail(error::kAbrt, status::kErr | status::kDf);
        return;
    }
    if (writable < n) {
        // The sectors of the block before this one are written.
        d.setResultLba(t.lba, t.ext);
        d.fail(error::kIdnf);
        return;
    }
    ns = std::max(ns, d.timing().blockTurnaroundNs());
    d.timing().moveHead(t.lba);
    if (t.remaining == 0) {
        d.after(ns, [](Drive& drive) { drive.complete(); });
        return;
    }
    d.after(ns, askNextBlock);
}

void writeSectors(Drive& d) {
    if (!multipleModeSet(d) || !beginTransfer(d, isExt(d.opcode()))) return;
    d.receiveBlock(d.transfer().nextBlock() * kSectorBytes, blockReceived);
}

// ---- seek and format ----

void seek(Drive& d) {
    uint64_t lba = d.commandLba(false);
    if (!checkRange(d, lba, 1, false)) return;
    uint64_t ns = d.timing().zeroLatency() ? 0 : d.timing().positionNs(lba, d.eventNs());
    d.after(ns, [](Drive& drive) { drive.complete(); });
}

// FORMAT TRACK in LBA mode formats the whole track that holds the addressed sector: the
// logical track of the current geometry (IDENTIFY word 56 sectors, else word 6), clipped to
// what the command may reach.
void selectTrack(Drive& d) {
    Transfer& t = d.transfer();
    const IdentifyWords& id = d.identifyTemplate();
    uint64_t spt = id[idw::kCurrentSectorsPerTrack] != 0   ? id[idw::kCurrentSectorsPerTrack]
                   : id[idw::kDefaultSectorsPerTrack] != 0 ? id[idw::kDefaultSectorsPerTrack]
                                                           : 1;
    uint64_t first = t.lba - t.lba % spt;
    uint64_t limit = addressLimit(d, false);
    t.lba = first;
    t.remaining = static_cast<uint32_t>(std::min(spt, limit - first));
}

void formatTableReceived(Drive& d) {
    Transfer& t = d.transfer();
    // The format table is taken as it is; every sector of the track is laid down anew, empty.
    const std::vector<uint8_t> zeros(size_t{t.remaining} * kSectorBytes);
    const uint32_t stored = d.medium().writeRun(t.lba, t.remaining, zeros.data());
    if (stored < t.remaining) {
        d.setResultLba(t.lba + stored, false);
        d.fail(error::kAbrt, status::kErr | status::kDf);
        return;
    }
    d.sectorsReallocated(d.faults().format(t.lba, t.remaining).size());
    uint64_t ns = 0;
    if (!d.timing().zeroLatency()) {
        TimingModel& tm = d.timing();
        ns = tm.positionNs(t.lba, d.eventNs()) + tm.rotationNs() + t.remaining * tm.sectorNs(t.lba);
        tm.moveHead(t.lba + t.remaining);
    }
    d.after(ns, [](Drive& drive) { drive.complete(); });
}

void formatTrack(Drive& d) {
    if (!d.profile().formatTrack) {
        d.abort();
        return;
    }
    if (!beginTransfer(d, false)) return;
    selectTrack(d);
    d.receiveBlock(kSectorBytes, formatTableReceived);
}

}  // namespace

void addReadWriteCommands(CommandTable& t) {
    using namespace cmd_flag;
    const uint32_t medium = kAbortWhenLocked | kMedium;
    t.add(op::kReadSectors, "READ SECTORS", medium, readSectors);
    t.add(op::kReadSectorsNoRetry, "READ SECTORS (no retry)", medium, readSectors);
    t.add(op::kReadSectorsExt, "READ SECTORS EXT", medium | kExt, readSectors);
    t.add(op::kWriteSectors, "WRITE SECTORS", medium, writeSectors);
    t.add(op::kWriteSectorsNoRetry, "WRITE SECTORS (no retry)", medium, writeSectors);
    t.add(op::kWriteSectorsExt, "WRITE SECTORS EXT", medium | kExt, writeSectors);
    t.add(op::kReadMultiple, "READ MULTIPLE", medium, readSectors);
    t.add(op::kReadMultipleExt, "READ MULTIPLE EXT", medium | kExt, readSectors);
    t.add(op::kWriteMultiple, "WRITE MULTIPLE", medium, writeSectors);
    t.add(op::kWriteMultipleExt, "WRITE MULTIPLE EXT", medium | kExt, writeSectors);
    t.add(op::kReadVerify, "READ VERIFY SECTORS", medium, readVerify, verifyQuietNs);
    t.add(op::kReadVerifyNoRetry, "READ VERIFY SECTORS (no retry)", medium, readVerify,
          verifyQuietNs);
    t.add(op::kReadVerifyExt, "READ VERIFY SECTORS EXT", medium | kExt, readVerify, verifyQuietNs);
    t.add(op::kSeek, "SEEK", kMedium, seek);
    t.add(op::kFormatTrack, "FORMAT TRACK", medium, formatTrack);
}

}  // namespace sim
