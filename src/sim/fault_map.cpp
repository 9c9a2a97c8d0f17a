/*
 * Keeps sector defects in a map ordered by LBA, so a range query jumps to the first defect at or
 * after its start and visits only defects, not every sector. Examining a range changes nothing,
 * while rewriting and formatting share one pass that removes what they cure. Command faults sit in
 * a separate list, searched in insertion order.
 */
#include "sim/fault_map.h"

#include <algorithm>

namespace sim {

void FaultMap::addSector(uint64_t lba, SectorFault fault, uint64_t count) {
    count = std::min(count, kMaxRange);
    // A sector already marked takes the new fault, so the last of two overlapping ranges wins.
    for (uint64_t i = 0; i < count; ++i) sectors_[lba + i] = fault;
}

void FaultMap::clearSector(uint64_t lba) {
    sectors_.erase(lba);
}

std::optional<SectorFault> FaultMap::findSector(uint64_t lba) const {
    auto it = sectors_.find(lba);
    if (it == sectors_.end()) return std::nullopt;
    return it->second;
}

RangeOutcome FaultMap::examine(uint64_t lba, uint64_t count) const {
    RangeOutcome out;
    // Keys here are never below lba, so the subtraction cannot wrap, whereas lba + count could.
    // From lba 100 with count 8, key 107 is inside and 108 ends the walk.
    for (auto it = sectors_.lower_bound(lba); it != sectors_.end() && it->first - lba < count;
         ++it) {
        if (it->second.kind == SectorFaultKind::Slow) {
            // Widened first: 5000 ms is 5,000,000,000 ns, more than 32 bits hold.
            out.slowNs += static_cast<uint64_t>(it->second.slowMs) * 1000000u;
            continue;
        }
        out.failedLba = it->first;
        out.failure = it->second.kind;
        break;
    }
    return out;
}

std::vector<uint64_t> FaultMap::cure(uint64_t lba, uint64_t count, bool byFormat) {
    std::vector<uint64_t> cured;
    auto it = sectors_.lower_bound(lba);
    while (it != sectors_.end() && it->first - lba < count) {
        SectorFaultKind kind = it->second.kind;
        bool curable =
            kind == SectorFaultKind::Pending || (byFormat && kind == SectorFaultKind::FormatOnly);
        if (curable) {
            cured.push_back(it->first);
            // Erasing invalidates the iterator, so the walk resumes from the one returned.
            it = sectors_.erase(it);
        } else {
            ++it;
        }
    }
    return cured;
}

std::vector<uint64_t> FaultMap::rewrite(uint64_t lba, uint64_t count) {
    return cure(lba, count, false);
}

std::vector<uint64_t> FaultMap::format(uint64_t lba, uint64_t count) {
    return cure(lba, count, true);
}

void FaultMap::addCommand(CommandFault fault) {
    commands_.push_back(fault);
}

std::optional<CommandFault> FaultMap::takeCommandFault(uint8_t opcode, CommandFaultKind kind) {
    for (auto it = commands_.begin(); it != commands_.end(); ++it) {
        if (it->kind != kind || (it->opcode >= 0 && it->opcode != opcode)) continue;
        // Copied before the erase below can destroy the entry; the caller sees the count before
        // this hit.
        CommandFault hit = *it;
        if (it->remaining != UINT32_MAX && --it->remaining == 0) commands_.erase(it);
        return hit;
    }
    return std::nullopt;
}

size_t FaultMap::countOf(SectorFaultKind kind) const {
    return static_cast<size_t>(std::count_if(
        sectors_.begin(), sectors_.end(), [kind](const auto& e) { return e.second.kind == kind; }));
}

}  // namespace sim
