// An XMS 2.0 driver: extended memory blocks by handle, found through INT 2Fh (4300h answers
// AL=80h, 4310h gives the entry point in ES:BX) and called at that entry with the function in
// AH. Functions 09h (allocate DX kilobytes), 0Ah (free handle DX) and 0Bh (move, DS:SI -> the
// move structure) are implemented with the driver's error codes in BL; the others answer 80h.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/cpu_regs.h"

namespace platform {

// The extended memory move structure. In real mode an offset with handle 0 is a segment:offset
// far pointer into conventional memory; in this flat address space it is a plain address.
struct XmsMove {
    uint32_t length = 0;
    uint16_t sourceHandle = 0;
    uintptr_t sourceOffset = 0;
    uint16_t destHandle = 0;
    uintptr_t destOffset = 0;
};

namespace xms_error {
constexpr uint8_t kNotImplemented = 0x80;
constexpr uint8_t kOutOfMemory = 0xA0;  // all extended memory is allocated
constexpr uint8_t kOutOfHandles = 0xA1;
constexpr uint8_t kBadHandle = 0xA2;
constexpr uint8_t kBadSourceHandle = 0xA3;
constexpr uint8_t kBadSourceOffset = 0xA4;
constexpr uint8_t kBadDestHandle = 0xA5;
constexpr uint8_t kBadDestOffset = 0xA6;
constexpr uint8_t kBadLength = 0xA7;  // odd, or past the end of a block
}  // namespace xms_error

class XmsDriver {
  public:
    static constexpr uint16_t kEntrySegment = 0xC800;  // what 4310h returns in ES:BX
    static constexpr uint16_t kEntryOffset = 0x0010;

    explicit XmsDriver(uint32_t poolKb = 64 * 1024, unsigned handleLimit = 32);

    bool installed() const;
    void setInstalled(bool installed);  // tests: a machine without a driver

    // One far call to the entry point.
    void call(CpuRegs& regs);

    // Failure injection: the next `count` allocations fail with `error` in BL.
    void failNextAllocations(unsigned count, uint8_t error = xms_error::kOutOfMemory);

    uint32_t freeKb() const;
    unsigned handlesInUse() const;
    uint64_t moveCalls() const;

  private:
    void allocate(CpuRegs& r);
    void release(CpuRegs& r);
    void move(CpuRegs& r);

    mutable std::mutex mutex_;
    bool installed_ = true;
    uint32_t poolKb_;
    unsigned handleLimit_;
    uint32_t usedKb_ = 0;
    uint16_t nextHandle_ = 1;
    std::map<uint16_t, std::vector<uint8_t>> blocks_;
    unsigned failCount_ = 0;
    uint8_t failError_ = 0;
    uint64_t moveCalls_ = 0;
};

}  // namespace platform
