#include "xms/xms_block.h"

#include <mutex>

#include "platform/pc.h"

XmsBlock* xmsRegistry[kXmsRegistrySlots] = {};

namespace {

// The XMS driver and the registry are one for the program, while blocks may live on several
// threads (the defect lists of verify jobs on drives of their own): every call into the
// driver, and every change of the registry, is made under this lock.
std::mutex xmsDriverLock;

constexpr uint8_t kAllocate = 0x09, kFree = 0x0A, kMove = 0x0B;
constexpr uint32_t kMoveLength = 2;  // every move is one word

int freeSlot() {
    for (int i = 0; i < kXmsRegistrySlots; ++i) {
        if (!xmsRegistry[i]) return i;
    }
    return -1;
}

}  // namespace

XmsBlock::XmsBlock(uint16_t sizeKb) : sizeKb_(sizeKb) {
    const std::lock_guard<std::mutex> hold(xmsDriverLock);
    platform::CpuRegs regs;
    regs.ax = 0x4300;
    int86(0x2F, regs);
    if (regs.al() != 0x80) return;

    regs = {};
    regs.ax = 0x4310;
    int86(0x2F, regs);
    driverSegment = regs.es;
    driverOffset = regs.bx;

    slot = static_cast<int16_t>(freeSlot());
    if (slot < 0) return;

    regs = {};
    regs.setAh(kAllocate);
    regs.dx = sizeKb;
    farCall(driverSegment, driverOffset, regs);
    lastError = regs.bl();
    handle = regs.dx;
    if (regs.ax == 0) return;

    readMove.length = kMoveLength;
    readMove.sourceHandle = handle;
    readMove.destHandle = 0;
    writeMove.length = kMoveLength;
    writeMove.sourceHandle = 0;
    writeMove.destHandle = handle;
    allocated = 1;
    xmsRegistry[slot] = this;
}

XmsBlock::~XmsBlock() {
    if (!allocated) return;
    const std::lock_guard<std::mutex> hold(xmsDriverLock);
    platform::CpuRegs regs;
    regs.setAh(kFree);
    regs.dx = handle;
    farCall(driverSegment, driverOffset, regs);
    allocated = 0;
    if (slot >= 0 && xmsRegistry[slot] == this) xmsRegistry[slot] = nullptr;
}

bool XmsBlock::wordInside(uint32_t offset) const {
    // The sum is 64-bit so a large offset cannot wrap: 0xFFFFFFFF plus 2 stays above the size
    // instead of becoming 1. In a 1 KB block the last valid word offset is 1022.
    return allocated && static_cast<uint64_t>(offset) + kMoveLength <= sizeBytes();
}

void XmsBlock::move(platform::XmsMove& structure) {
    const std::lock_guard<std::mutex> hold(xmsDriverLock);
    platform::CpuRegs regs;
    regs.setAh(kMove);
    regs.dsSi = &structure;
    farCall(driverSegment, driverOffset, regs);
}

uint16_t XmsBlock::readWord(uint32_t offset) {
    uint16_t word = 0;
    if (!wordInside(offset)) return 0;
    readMove.sourceOffset = offset;
    readMove.destOffset = reinterpret_cast<uintptr_t>(&word);
    move(readMove);
    return word;
}

void XmsBlock::writeWord(uint32_t offset, uint16_t value) {
    if (!wordInside(offset)) return;
    writeMove.sourceOffset = reinterpret_cast<uintptr_t>(&value);
    writeMove.destOffset = offset;
    move(writeMove);
}

// A byte is read and written through the aligned word that holds it, so the block's last byte
// is reachable without a move that crosses the end.
uint8_t XmsBlock::readByte(uint32_t offset) {
    const uint16_t word = readWord(offset & ~1u);
    // Offset 5 reads the word at 4 and takes its high byte.
    return static_cast<uint8_t>((offset & 1) ? word >> 8 : word);
}

void XmsBlock::writeByte(uint32_t offset, uint8_t value) {
    const uint32_t even = offset & ~1u;
    const uint16_t word = readWord(even);
    // The neighbouring byte is kept: writing 0xAB at an odd offset into word 0x1234 stores 0xAB34.
    const uint16_t changed = (offset & 1) ? static_cast<uint16_t>((word & 0x00FF) | (value << 8))
                                          : static_cast<uint16_t>((word & 0xFF00) | value);
    writeWord(even, changed);
}

// An odd count moves exactly that many bytes: the last one alone, never a byte past the
// caller's buffer.
void XmsBlock::readBlock(uint32_t offset, void* destination, size_t byteCount) {
    auto* out = static_cast<uint8_t*>(destination);
    size_t i = 0;
    // A count of 5 moves words at 0 and 2, then byte 4 alone.
    for (; i + 2 <= byteCount; i += 2) {
        const uint16_t word = readWord(static_cast<uint32_t>(offset + i));
        out[i] = static_cast<uint8_t>(word);
        out[i + 1] = static_cast<uint8_t>(word >> 8);
    }
    if (i < byteCount) out[i] = readByte(static_cast<uint32_t>(offset + i));
}

void XmsBlock::writeBlock(uint32_t offset, const void* source, size_t byteCount) {
    const auto* in = static_cast<const uint8_t*>(source);
    size_t i = 0;
    for (; i + 2 <= byteCount; i += 2) {
        writeWord(static_cast<uint32_t>(offset + i),
                  static_cast<uint16_t>(in[i] | (in[i + 1] << 8)));
    }
    if (i < byteCount) writeByte(static_cast<uint32_t>(offset + i), in[i]);
}

void xmsInitRegistry() {
    // Only clears the pointers; a block registered earlier would be forgotten, not freed.
    for (XmsBlock*& entry : xmsRegistry) entry = nullptr;
}

void xmsReleaseAll() {
    for (XmsBlock*& entry : xmsRegistry) {
        XmsBlock* block = entry;
        // Cleared before the delete, so the destructor finds no entry of its own. Registered
        // blocks must come from new, since they are deleted here.
        entry = nullptr;
        delete block;
    }
}
