/*
 * Serves calls to the driver's entry point from a map of handles to byte vectors, with a running
 * count of kilobytes in use. Each call picks an operation by AH under one lock. The operation
 * checks its arguments before it touches a block, then reports through AX (1 or 0) and BL.
 */
#include "platform/xms_driver.h"

#include <cstring>

namespace platform {

namespace {
constexpr uint8_t kAllocate = 0x09;
constexpr uint8_t kFree = 0x0A;
constexpr uint8_t kMove = 0x0B;

void fail(CpuRegs& r, uint8_t error) {
    r.ax = 0;
    r.setBl(error);
}

void succeed(CpuRegs& r) {
    r.ax = 1;
    r.setBl(0);
}
}  // namespace

XmsDriver::XmsDriver(uint32_t poolKb, unsigned handleLimit)
    : poolKb_(poolKb), handleLimit_(handleLimit) {}

bool XmsDriver::installed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return installed_;
}

void XmsDriver::setInstalled(bool installed) {
    std::lock_guard<std::mutex> lock(mutex_);
    installed_ = installed;
}

void XmsDriver::failNextAllocations(unsigned count, uint8_t error) {
    std::lock_guard<std::mutex> lock(mutex_);
    failCount_ = count;
    failError_ = error;
}

uint32_t XmsDriver::freeKb() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return poolKb_ - usedKb_;
}

unsigned XmsDriver::handlesInUse() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<unsigned>(blocks_.size());
}

uint64_t XmsDriver::moveCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return moveCalls_;
}

// The operations below run under this lock and std::mutex is not recursive, so they must not call
// the public accessors such as freeKb, which take it again.
void XmsDriver::call(CpuRegs& regs) {
    std::lock_guard<std::mutex> lock(mutex_);
    switch (regs.ah()) {
        case kAllocate:
            allocate(regs);
            break;
        case kFree:
            release(regs);
            break;
        case kMove:
            move(regs);
            break;
        default:
            fail(regs, xms_error::kNotImplemented);
            break;
    }
}

void XmsDriver::allocate(CpuRegs& r) {
    if (failCount_ > 0) {
        --failCount_;
        fail(r, failError_);
        return;
    }
    if (blocks_.size() >= handleLimit_) {
        fail(r, xms_error::kOutOfHandles);
        return;
    }
    const uint32_t kb = r.dx;
    // usedKb_ never exceeds poolKb_, so the subtraction cannot wrap. With a pool of 65536 and
    // 65000 in use, a request for 536 still fits and 537 fails.
    if (kb > poolKb_ - usedKb_) {
        fail(r, xms_error::kOutOfMemory);
        return;
    }
    // Handles are never 0 (0 means conventional memory in a move) and not reused at once, so a
    // stale handle is more likely to be caught as invalid.
    while (nextHandle_ == 0 || blocks_.count(nextHandle_)) ++nextHandle_;
    const uint16_t handle = nextHandle_++;
    // A request for 0 KB succeeds with an empty block, which still counts against the handle
    // limit.
    blocks_[handle].assign(static_cast<size_t>(kb) * 1024, 0);
    usedKb_ += kb;
    succeed(r);
    r.dx = handle;
}

void XmsDriver::release(CpuRegs& r) {
    auto it = blocks_.find(r.dx);
    if (it == blocks_.end()) {
        fail(r, xms_error::kBadHandle);
        return;
    }
    // Block sizes are whole multiples of 1024, so this gives back exactly what allocate charged.
    // It must come before the erase, which invalidates the iterator.
    usedKb_ -= static_cast<uint32_t>(it->second.size() / 1024);
    blocks_.erase(it);
    succeed(r);
}

void XmsDriver::move(CpuRegs& r) {
    ++moveCalls_;
    const auto* m = static_cast<const XmsMove*>(r.dsSi);
    if (!m) {
        fail(r, xms_error::kBadLength);  // no move structure: nothing describes a valid move
        return;
    }
    if (m->length & 1) {
        fail(r, xms_error::kBadLength);
        return;
    }

    // Resolves one end of the move to an address, checking that [offset, offset + length) lies
    // inside the block. Handle 0 is conventional memory: the offset is the address itself.
    struct End {
        uint8_t* address = nullptr;
        uint8_t error = 0;
    };
    auto resolve = [&](uint16_t handle, uintptr_t offset, uint8_t badHandle,
                       uint8_t badOffset) -> End {
        if (handle == 0) {
            if (offset == 0 && m->length != 0) return {nullptr, badOffset};
            return {reinterpret_cast<uint8_t*>(offset), 0};
        }
        auto it = blocks_.find(handle);
        if (it == blocks_.end()) return {nullptr, badHandle};
        const uint64_t size = it->second.size();
        if (offset > size) return {nullptr, badOffset};
        // The offset is already at most the size, so the 64-bit sum cannot wrap. In a 1 KB block,
        // offset 1000 with length 24 ends at 1024 and passes, while length 26 fails.
        if (static_cast<uint64_t>(offset) + m->length > size)
            return {nullptr, xms_error::kBadLength};
        return {it->second.data() + offset, 0};
    };

    const End source = resolve(m->sourceHandle, m->sourceOffset, xms_error::kBadSourceHandle,
                               xms_error::kBadSourceOffset);
    if (source.error) {
        fail(r, source.error);
        return;
    }
    const End dest =
        resolve(m->destHandle, m->destOffset, xms_error::kBadDestHandle, xms_error::kBadDestOffset);
    if (dest.error) {
        fail(r, dest.error);
        return;
    }
    // Both ends may lie in the same block and overlap, which memmove allows. A zero length skips
    // the copy because the addresses may then be null.
    if (m->length) std::memmove(dest.address, source.address, m->length);
    succeed(r);
}

}  // namespace platform
