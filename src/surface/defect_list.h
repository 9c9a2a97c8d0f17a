// The defect lists of the verify test: entries kept in one XMS block, so that tens of thousands
// of them cost no conventional memory. An entry holds a whole 48-bit LBA: its low 32 bits and
// the code come first (the 6-byte entry of 28-bit drives), the high 16 bits of the LBA follow.
#pragma once

#include <cstdint>

class XmsBlock;

struct DefectEntry {
    uint64_t lba = 0;   // pass 1: first LBA of the 256-sector block; pass 2: the sector
    uint16_t code = 0;  // the error register after ERR; kAtaTimeoutCode when still busy
};

class DefectList {
  public:
    static constexpr uint32_t kEntryBytes = 8;

    explicit DefectList(uint32_t capacity);
    ~DefectList();
    DefectList(const DefectList&) = delete;
    DefectList& operator=(const DefectList&) = delete;

    // 0 without writing when `index` (sign-extended) is not below the capacity; else 1.
    int put(int32_t index, const DefectEntry& entry);
    // Reads entry `index`; indexes are not checked (callers read below their own count).
    void get(int32_t index, DefectEntry& entry);

    XmsBlock* block;
    uint32_t capacity;
    uint16_t ok;  // the block's `allocated` flag, taken right after creation
};

// The lists one verify run creates.
constexpr uint32_t kPass1ListCapacity = 15000;
constexpr uint32_t kPass2ListCapacity = 30000;
