/*
 * Calls an XmsDriver the way a DOS program would, with the function number in AH and the arguments
 * in a CpuRegs, and checks results, error codes and pool accounting. The helpers allocate(),
 * release() and move() wrap functions 09h, 0Ah and 0Bh, turning AX and BL into a success flag and
 * an error code; toBlock() and fromBlock() build the descriptors that move() passes on. Most tests
 * call the driver object directly. The last two reach it through interrupt 2Fh and a far call on a
 * TestMachine, as a program looking for the driver does.
 */
#include "platform/xms_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/pc.h"
#include "platform_fixtures.h"

namespace {

using platform::CpuRegs;
using platform::XmsDriver;
using platform::XmsMove;
namespace xms_error = platform::xms_error;

struct Allocation {
    bool ok;
    uint16_t handle;
    uint8_t error;
};

// Requests kb kilobytes. AX is 1 on success, DX then carries the handle, and BL the error code;
// the handle means nothing unless ok is true.
Allocation allocate(XmsDriver& xms, uint16_t kb) {
    CpuRegs r;
    r.ax = 0x0900;
    r.dx = kb;
    // BX starts with all bits set, so a zero error after a successful call proves that the driver
    // cleared BL itself.
    r.bx = 0xFFFF;
    xms.call(r);
    return {r.ax == 1, r.dx, r.bl()};
}

// Returns the error code from BL, 0 for success; pass ok to see the AX result as well.
uint8_t release(XmsDriver& xms, uint16_t handle, bool* ok = nullptr) {
    CpuRegs r;
    r.ax = 0x0A00;
    r.dx = handle;
    xms.call(r);
    if (ok) *ok = r.ax == 1;
    return r.bl();
}

// 0 when the move succeeded, else the error code.
uint8_t move(XmsDriver& xms, const XmsMove& m) {
    CpuRegs r;
    r.ax = 0x0B00;
    // The descriptor goes in as a host pointer in place of a DS:SI pair, so it has to stay alive
    // for the duration of the call.
    r.dsSi = &m;
    xms.call(r);
    // The two results must agree: AX is 1 exactly when BL is 0. Checking it here covers each move
    // the tests make, refused ones included.
    EXPECT_EQ(r.ax == 1, r.bl() == 0);
    return r.ax == 1 ? 0 : r.bl();
}

// Handle 0 stands for conventional memory, and the offset beside it is then a host address instead
// of a position in a block.
XmsMove toBlock(uint16_t handle, uint32_t offset, const void* from, uint32_t length) {
    XmsMove m;
    m.length = length;
    m.sourceHandle = 0;
    m.sourceOffset = reinterpret_cast<uintptr_t>(from);
    m.destHandle = handle;
    m.destOffset = offset;
    return m;
}

XmsMove fromBlock(uint16_t handle, uint32_t offset, void* to, uint32_t length) {
    XmsMove m;
    m.length = length;
    m.sourceHandle = handle;
    m.sourceOffset = offset;
    m.destHandle = 0;
    m.destOffset = reinterpret_cast<uintptr_t>(to);
    return m;
}

TEST(Xms, AllocateAndFreeKeepThePoolAccount) {
    XmsDriver xms(1024, 8);
    const Allocation a = allocate(xms, 512);
    const Allocation b = allocate(xms, 256);
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(a.error, 0);
    EXPECT_NE(a.handle, 0);
    EXPECT_NE(a.handle, b.handle);
    // 1024 - 512 - 256 leaves 256; freeing the first block gives back 512, hence the 768 below.
    // The refused second release must not credit them again.
    EXPECT_EQ(xms.freeKb(), 256u);
    EXPECT_EQ(xms.handlesInUse(), 2u);
    bool ok = false;
    EXPECT_EQ(release(xms, a.handle, &ok), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(xms.freeKb(), 768u);
    EXPECT_EQ(xms.handlesInUse(), 1u);
    EXPECT_EQ(release(xms, a.handle, &ok), xms_error::kBadHandle);  // twice
    EXPECT_FALSE(ok);
    EXPECT_EQ(release(xms, 0, &ok), xms_error::kBadHandle);
    EXPECT_EQ(xms.freeKb(), 768u);
}

TEST(Xms, DefaultPoolIs64MbAndRefusesMore) {
    XmsDriver xms;
    EXPECT_EQ(xms.freeKb(), 65536u);
    const Allocation big = allocate(xms, 65000);
    ASSERT_TRUE(big.ok);
    // 65536 - 65000 = 536, so 537 is the smallest request that has to fail.
    const Allocation tooMuch = allocate(xms, 537);
    EXPECT_FALSE(tooMuch.ok);
    EXPECT_EQ(tooMuch.error, xms_error::kOutOfMemory);
    EXPECT_TRUE(allocate(xms, 536).ok);  // exactly what is left
    EXPECT_EQ(xms.freeKb(), 0u);
    EXPECT_EQ(allocate(xms, 1).error, xms_error::kOutOfMemory);
}

TEST(Xms, HandleLimit) {
    XmsDriver xms(1024, 3);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(allocate(xms, 1).ok);
    const Allocation fourth = allocate(xms, 1);
    EXPECT_FALSE(fourth.ok);
    EXPECT_EQ(fourth.error, xms_error::kOutOfHandles);
    // Three blocks of 1 KB are gone from 1024; the fourth request, refused for want of a handle,
    // took no memory.
    EXPECT_EQ(xms.freeKb(), 1021u);
}

TEST(Xms, InjectedFailuresComeFirstThenAllocationWorksAgain) {
    XmsDriver xms;
    xms.failNextAllocations(2, xms_error::kOutOfHandles);
    EXPECT_EQ(allocate(xms, 4).error, xms_error::kOutOfHandles);
    const Allocation second = allocate(xms, 4);
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.error, xms_error::kOutOfHandles);
    EXPECT_TRUE(allocate(xms, 4).ok);
    // Without a second argument the injected error is kOutOfMemory. The single handle in use at
    // the end belongs to the one allocation that was let through.
    xms.failNextAllocations(1);
    EXPECT_EQ(allocate(xms, 4).error, xms_error::kOutOfMemory);
    EXPECT_EQ(xms.handlesInUse(), 1u);
}

TEST(Xms, MovesBetweenConventionalMemoryAndBlocks) {
    XmsDriver xms;
    const Allocation a = allocate(xms, 1);
    ASSERT_TRUE(a.ok);
    const uint8_t data[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    // The block is 1 KB, and 1018 + 6 = 1024 ends exactly at its limit.
    EXPECT_EQ(move(xms, toBlock(a.handle, 1018, data, 6)), 0);  // the last six bytes
    uint8_t back[6] = {};
    EXPECT_EQ(move(xms, fromBlock(a.handle, 1018, back, 6)), 0);
    EXPECT_EQ(std::memcmp(back, data, 6), 0);
    uint16_t word = 0;
    EXPECT_EQ(move(xms, fromBlock(a.handle, 1020, &word, 2)), 0);
    EXPECT_EQ(word, 0x4433);  // bytes 1020 and 1021, low byte first
    uint16_t untouched = 0xBEEF;
    EXPECT_EQ(move(xms, fromBlock(a.handle, 0, &untouched, 2)), 0);
    EXPECT_EQ(untouched, 0);  // a new block reads as zeros
    // Two moves for the data, one for the word and one for the untouched start of the block.
    EXPECT_EQ(xms.moveCalls(), 4u);
}

TEST(Xms, MovesBetweenTwoBlocksAndWithinConventionalMemory) {
    XmsDriver xms;
    const Allocation a = allocate(xms, 2);
    const Allocation b = allocate(xms, 1);
    const char text[] = "exchange";
    // Copies the eight letters without the terminating NUL; the zeroed ninth byte of back supplies
    // it for the string comparison.
    ASSERT_EQ(move(xms, toBlock(a.handle, 2000, text, 8)), 0);
    XmsMove between;
    between.length = 8;
    between.sourceHandle = a.handle;
    between.sourceOffset = 2000;
    between.destHandle = b.handle;
    between.destOffset = 16;
    ASSERT_EQ(move(xms, between), 0);
    char back[9] = {};
    ASSERT_EQ(move(xms, fromBlock(b.handle, 16, back, 8)), 0);
    EXPECT_STREQ(back, "exchange");

    char from[4] = {'a', 'b', 'c', 'd'}, to[4] = {};
    // The handles are not set here, so this case relies on a fresh XmsMove having 0 in both.
    XmsMove plain;
    plain.length = 4;
    plain.sourceOffset = reinterpret_cast<uintptr_t>(from);
    plain.destOffset = reinterpret_cast<uintptr_t>(to);
    EXPECT_EQ(move(xms, plain), 0);
    EXPECT_EQ(std::memcmp(from, to, 4), 0);
}

TEST(Xms, BadMovesAreRefusedWithTheirCodeAndCopyNothing) {
    XmsDriver xms;
    const Allocation a = allocate(xms, 1);
    ASSERT_TRUE(a.ok);
    uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        XmsMove move;
        uint8_t error;
    };
    const uint16_t h = a.handle;
    // An offset beyond the block's 1024 bytes gets an offset error, while a valid offset whose
    // range runs over gets a length error: 1025 is refused as an offset, but 1020 + 6 = 1026 and
    // 1023 + 2 = 1025 are refused as lengths.
    const Case cases[] = {
        {"odd length", toBlock(h, 0, buffer, 3), xms_error::kBadLength},
        {"past the end", toBlock(h, 1020, buffer, 6), xms_error::kBadLength},
        {"destination offset outside", toBlock(h, 1025, buffer, 2), xms_error::kBadDestOffset},
        {"source offset outside", fromBlock(h, 4096, buffer, 2), xms_error::kBadSourceOffset},
        {"reading past the end", fromBlock(h, 1023, buffer, 2), xms_error::kBadLength},
        {"unknown destination", toBlock(0x7777, 0, buffer, 2), xms_error::kBadDestHandle},
        {"unknown source", fromBlock(0x7777, 0, buffer, 2), xms_error::kBadSourceHandle},
        {"null conventional source", toBlock(h, 0, nullptr, 2), xms_error::kBadSourceOffset},
        {"null conventional destination", fromBlock(h, 0, nullptr, 2), xms_error::kBadDestOffset},
    };
    for (const Case& c : cases) EXPECT_EQ(move(xms, c.move), c.error) << c.what;
    uint8_t check[8] = {};
    ASSERT_EQ(move(xms, fromBlock(h, 1016, check, 8)), 0);
    // check[7] is byte 1023 of the block. Had the move at 1020 been cut short at the end instead
    // of refused, buffer[3], a 4, would be there.
    EXPECT_EQ(check[7], 0) << "a refused move wrote into the block";
    // The refused reads would have overwritten this with the block's zeros.
    EXPECT_EQ(buffer[0], 1);
    // An empty move at the very end is fine.
    EXPECT_EQ(move(xms, toBlock(h, 1024, buffer, 0)), 0);
}

TEST(Xms, FreedHandleIsNoLongerMovable) {
    XmsDriver xms;
    const Allocation a = allocate(xms, 1);
    release(xms, a.handle);
    uint16_t word = 0;
    // A stale handle must be refused even though its number was once valid; the next line makes
    // sure that a new block does not revive it straight away.
    EXPECT_EQ(move(xms, fromBlock(a.handle, 0, &word, 2)), xms_error::kBadSourceHandle);
    EXPECT_NE(allocate(xms, 1).handle, a.handle);  // not handed out again at once
}

TEST(Xms, OtherFunctionsAreNotImplemented) {
    XmsDriver xms;
    CpuRegs r;
    r.ax = 0x0800;
    xms.call(r);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bl(), xms_error::kNotImplemented);
}

TEST(Xms, FoundThroughTheMultiplexInterruptAndCalledAtItsEntry) {
    platform_test::TestMachine machine;
    // The free functions int86() and farCall() act on the machine registered here, so this has to
    // come before them.
    platform::setMachine(&machine);
    CpuRegs r;
    r.ax = 0x4300;
    int86(0x2F, r);
    EXPECT_EQ(r.al(), 0x80);
    r.ax = 0x4310;
    int86(0x2F, r);
    EXPECT_EQ(r.es, XmsDriver::kEntrySegment);
    EXPECT_EQ(r.bx, XmsDriver::kEntryOffset);

    CpuRegs call;
    call.ax = 0x0900;
    call.dx = 512;
    farCall(r.es, r.bx, call);
    EXPECT_EQ(call.ax, 1);
    EXPECT_EQ(machine.xms().handlesInUse(), 1u);

    CpuRegs elsewhere;
    elsewhere.ax = 0x0900;
    elsewhere.dx = 512;
    farCall(0xC800, 0x0000, elsewhere);  // not the entry point: nothing runs
    // AX still holds the function number, which shows that no driver wrote a result of 0 or 1
    // there.
    EXPECT_EQ(elsewhere.ax, 0x0900);
    EXPECT_EQ(machine.xms().handlesInUse(), 1u);
}

TEST(Xms, MachineWithoutADriver) {
    platform_test::TestMachine machine;
    machine.xms().setInstalled(false);
    CpuRegs r;
    r.ax = 0x4300;
    machine.int86(0x2F, r);
    EXPECT_EQ(r.al(), 0x00);
    CpuRegs entry;
    entry.ax = 0x4310;
    machine.int86(0x2F, entry);
    EXPECT_EQ(entry.es, 0);
    CpuRegs call;
    call.ax = 0x0900;
    call.dx = 1;
    // Even the right entry address leads nowhere once the driver is not installed: AX keeps 0x0900
    // and no handle is taken.
    machine.farCall(XmsDriver::kEntrySegment, XmsDriver::kEntryOffset, call);
    EXPECT_EQ(call.ax, 0x0900);
    EXPECT_EQ(machine.xms().handlesInUse(), 0u);
}

}  // namespace
