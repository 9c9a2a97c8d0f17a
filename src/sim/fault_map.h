// Injected faults of one drive: defects of single sectors and misbehaviour of whole commands.
// The medium commands ask it what happens in a range of LBAs; the tests add faults while the
// machine runs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace sim {

enum class SectorFaultKind {
    Uncorrectable,  // UNC on every read; neither a rewrite nor a format helps
    Pending,        // UNC until the sector is written, then the drive reallocates it
    FormatOnly,     // UNC until FORMAT TRACK covers it (a rewrite does not help)
    Slow,           // reads correctly but costs `slowMs` more
    IdNotFound,     // the sector's header cannot be found: IDNF on any access
};

struct SectorFault {
    SectorFaultKind kind = SectorFaultKind::Uncorrectable;
    uint32_t slowMs = 0;
};

enum class CommandFaultKind {
    StaysBusy,  // BSY never clears (until a soft reset, unless `survivesReset`)
    NeverDrq,   // the data phase never starts: BSY clears without DRQ
    DrqStuck,   // DRQ stays set after the last word of the data phase
    Slow,       // the command takes `slowMs` longer
};

struct CommandFault {
    CommandFaultKind kind = CommandFaultKind::StaysBusy;
    int opcode = -1;                  // -1: every command
    uint32_t remaining = UINT32_MAX;  // how many commands it still hits
    uint32_t slowMs = 0;
    bool survivesReset = false;
};

// What a range of sectors holds for a read or a verify.
struct RangeOutcome {
    std::optional<uint64_t> failedLba;  // first sector that fails, if any
    SectorFaultKind failure = SectorFaultKind::Uncorrectable;
    uint64_t slowNs = 0;  // extra time of the slow sectors before the failure (or in the range)
};

class FaultMap {
  public:
    // Marks `count` sectors from `lba` (at most kMaxRange of them).
    void addSector(uint64_t lba, SectorFault fault, uint64_t count = 1);
    void clearSector(uint64_t lba);
    // Asked for every sector a read hands out: a drive without defects answers at once.
    std::optional<SectorFault> sectorFault(uint64_t lba) const {
        if (sectors_.empty()) return std::nullopt;
        return findSector(lba);
    }
    const std::map<uint64_t, SectorFault>& sectors() const { return sectors_; }

    // The outcome of reading [lba, lba + count).
    RangeOutcome examine(uint64_t lba, uint64_t count) const;
    // A write of [lba, lba + count): pending sectors are cured; returns the LBAs cured.
    std::vector<uint64_t> rewrite(uint64_t lba, uint64_t count);
    // A low-level format of [lba, lba + count): pending and format-only sectors are cured.
    std::vector<uint64_t> format(uint64_t lba, uint64_t count);

    void addCommand(CommandFault fault);
    void clearCommands() { commands_.clear(); }
    // Takes the fault of this kind that hits `opcode` now (counting it down); nullopt if none.
    std::optional<CommandFault> takeCommandFault(uint8_t opcode, CommandFaultKind kind);
    bool hasCommandFaults() const { return !commands_.empty(); }

    size_t countOf(SectorFaultKind kind) const;

    static constexpr uint64_t kMaxRange = 1u << 20;

  private:
    std::optional<SectorFault> findSector(uint64_t lba) const;
    std::vector<uint64_t> cure(uint64_t lba, uint64_t count, bool byFormat);

    std::map<uint64_t, SectorFault> sectors_;
    std::vector<CommandFault> commands_;
};

}  // namespace sim
