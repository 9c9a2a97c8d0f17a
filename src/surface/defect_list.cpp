/*
 * Keeps defect entries as fixed 8-byte records in one XMS block owned by the list, entry i
 * starting at byte i * 8. put and get spell out the same byte layout and must change together.
 */
#include "surface/defect_list.h"

#include "xms/xms_block.h"

namespace {

// The added kilobyte covers the remainder that the division drops: 15000 entries are 120000 bytes,
// 117 whole kilobytes, so 118 are asked for.
uint16_t kilobytesFor(uint32_t capacity) {
    return static_cast<uint16_t>(capacity * DefectList::kEntryBytes / 1024 + 1);
}

}  // namespace

DefectList::DefectList(uint32_t capacity_)
    : block(new XmsBlock(kilobytesFor(capacity_))), capacity(capacity_), ok(block->allocated) {}

DefectList::~DefectList() {
    delete block;
}

int DefectList::put(int32_t index, const DefectEntry& entry) {
    // The cast turns -1 into 4294967295, so one comparison rejects negative indexes too.
    if (static_cast<uint32_t>(index) >= capacity) return 0;
    // LBA 0123456789ABh is stored as AB 89 67 45, the code, then 23 01.
    const uint8_t bytes[kEntryBytes] = {
        static_cast<uint8_t>(entry.lba),       static_cast<uint8_t>(entry.lba >> 8),
        static_cast<uint8_t>(entry.lba >> 16), static_cast<uint8_t>(entry.lba >> 24),
        static_cast<uint8_t>(entry.code),      static_cast<uint8_t>(entry.code >> 8),
        static_cast<uint8_t>(entry.lba >> 32), static_cast<uint8_t>(entry.lba >> 40),
    };
    block->writeBlock(static_cast<uint32_t>(index) * kEntryBytes, bytes, kEntryBytes);
    return 1;
}

void DefectList::get(int32_t index, DefectEntry& entry) {
    uint8_t b[kEntryBytes] = {};
    block->readBlock(static_cast<uint32_t>(index) * kEntryBytes, b, kEntryBytes);
    entry.lba = uint64_t{b[0]} | uint64_t{b[1]} << 8 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 24 |
                uint64_t{b[6]} << 32 | uint64_t{b[7]} << 40;
    entry.code = static_cast<uint16_t>(b[4] | b[5] << 8);
}
