// Hooking an interrupt vector, unmasking the IRQ and receiving UART bytes in the handler, the
// way the serial terminal does it, with the interrupt flag and the mask holding delivery back.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/pc.h"
#include "platform_fixtures.h"

namespace {

using platform_test::eventually;

// The PC's first interrupt controller places IRQ 0 to 7 at vectors 08h to 0Fh, so COM1 on IRQ 4
// arrives at 08h + 4 = 0Ch. Its bit in the controller's registers is 1 << 4 = 10h.
constexpr int kCom1Vector = 0x0C;
constexpr uint8_t kIrq4Bit = 0x10;

// What the handlers saw. Handlers are plain functions, as in the program.
std::mutex seenMutex;
std::string received;
std::thread::id handlerThread;
std::atomic<int> handlerCalls{0};
std::atomic<bool> acknowledge{true};
std::atomic<bool> holdHandler{false};
std::atomic<bool> handlerRunning{false};

// The byte is stored before handlerCalls goes up, so a test that has waited for a count of n finds
// n bytes in received. The hold comes before the UART is read, which leaves the byte untouched
// while a test keeps the handler parked.
void receiveHandler() {
    handlerRunning = true;
    while (holdHandler) std::this_thread::yield();
    const uint8_t byte = inportb(0x3F8);
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        received += static_cast<char>(byte);
        handlerThread = std::this_thread::get_id();
    }
    ++handlerCalls;
    // Non-specific end of interrupt to the controller. With acknowledge off, IRQ 4 stays in
    // service and the next byte gets no call.
    if (acknowledge) outportb(0x20, 0x20);
    handlerRunning = false;
}

void otherHandler() {}

std::string receivedSoFar() {
    std::lock_guard<std::mutex> lock(seenMutex);
    return received;
}

// Handlers carry no context, so what they record is global and has to be reset before each test;
// the machine is a member and starts new with each test.
class Interrupts : public ::testing::Test {
  protected:
    void SetUp() override {
        received.clear();
        handlerThread = {};
        handlerCalls = 0;
        acknowledge = true;
        holdHandler = false;
        handlerRunning = false;
        platform::setMachine(&machine_);
    }

    // The terminal's sequence: vector, UART at 9600 8N1 with the receive interrupt, unmask.
    void hookCom1() {
        // Interrupts stay off until vector, UART and mask agree. Writing 80h to 3FBh turns 3F8h
        // and 3F9h into the divisor latch, where 12 gives 115200 / 12 = 9600 baud; 03h turns them
        // back, so the later 01h at 3F9h enables the receive interrupt instead of changing the
        // divisor. In 0Bh, bit 3 (OUT2) connects the UART to the IRQ line.
        disable();
        setvect(kCom1Vector, receiveHandler);
        outportb(0x3FB, 0x80);
        outportb(0x3F8, 12);
        outportb(0x3F9, 0);
        outportb(0x3FB, 0x03);
        outportb(0x3FC, 0x0B);
        outportb(0x3F9, 0x01);
        outportb(0x21, inportb(0x21) & ~kIrq4Bit);
        enable();
    }

    // Gives a delivery that should not happen the time to happen.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

    platform_test::TestMachine machine_;
};

TEST_F(Interrupts, MaskRegisterStartsAsTheBiosLeftItAndReadsBack) {
    // B8h is 1011 1000b, a set bit meaning masked: IRQ 4 starts closed, and hookCom1() has to
    // clear its bit, giving A8h.
    EXPECT_EQ(inportb(0x21), 0xB8);
    outportb(0x21, 0xE7);
    EXPECT_EQ(inportb(0x21), 0xE7);
    EXPECT_EQ(machine_.pic().mask(), 0xE7);
}

TEST_F(Interrupts, VectorsHookAndUnhook) {
    EXPECT_EQ(getvect(kCom1Vector), nullptr);
    setvect(kCom1Vector, receiveHandler);
    setvect(0x0B, otherHandler);
    EXPECT_EQ(getvect(kCom1Vector), receiveHandler);
    EXPECT_EQ(getvect(0x0B), otherHandler);
    const platform::InterruptHandler saved = getvect(kCom1Vector);
    setvect(kCom1Vector, otherHandler);
    setvect(kCom1Vector, saved);
    EXPECT_EQ(getvect(kCom1Vector), receiveHandler);
    setvect(255, otherHandler);
    EXPECT_EQ(getvect(255), otherHandler);
    setvect(256, receiveHandler);  // outside the table: ignored
    EXPECT_EQ(getvect(256), nullptr);
    EXPECT_EQ(getvect(-1), nullptr);
}

TEST_F(Interrupts, ReceivedBytesReachTheHandlerOnAnotherThread) {
    hookCom1();
    machine_.com1().receive('O');
    machine_.com1().receive('K');
    ASSERT_TRUE(eventually([] { return handlerCalls == 2; }));
    EXPECT_EQ(receivedSoFar(), "OK");
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        EXPECT_NE(handlerThread, std::this_thread::get_id());
    }
    EXPECT_EQ(inportb(0x20), 0x00);  // nothing left in service
    EXPECT_EQ(machine_.pic().deliveries(), 2u);
}

TEST_F(Interrupts, NothingIsDeliveredWhileInterruptsAreDisabled) {
    hookCom1();
    disable();
    machine_.com1().receive('x');
    settle();
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_FALSE(machine_.pic().interruptsEnabled());
    enable();
    ASSERT_TRUE(eventually([] { return handlerCalls == 1; }));
    EXPECT_EQ(receivedSoFar(), "x");
}

TEST_F(Interrupts, MaskedIrqIsHeldUntilUnmasked) {
    hookCom1();
    outportb(0x21, inportb(0x21) | kIrq4Bit);
    machine_.com1().receive('m');
    settle();
    EXPECT_EQ(handlerCalls, 0);
    outportb(0x20, 0x0A);  // OCW3: read the request register
    EXPECT_EQ(inportb(0x20) & kIrq4Bit, kIrq4Bit);
    // Port 20h goes on showing the register last selected, so this returns it to the in-service
    // register.
    outportb(0x20, 0x0B);
    outportb(0x21, inportb(0x21) & ~kIrq4Bit);
    ASSERT_TRUE(eventually([] { return handlerCalls == 1; }));
    EXPECT_EQ(receivedSoFar(), "m");
}

TEST_F(Interrupts, NoSecondDeliveryBeforeTheEndOfInterrupt) {
    acknowledge = false;
    hookCom1();
    machine_.com1().receive('1');
    machine_.com1().receive('2');
    ASSERT_TRUE(eventually([] { return handlerCalls == 1; }));
    settle();
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(inportb(0x20), kIrq4Bit);  // IRQ 4 in service
    outportb(0x20, 0x20);
    ASSERT_TRUE(eventually([] { return handlerCalls == 2; }));
    EXPECT_EQ(receivedSoFar(), "12");
    // 64h is 011b for a specific EOI and 100b for level 4. It is needed because the handler did
    // not acknowledge its second call either.
    outportb(0x20, 0x64);  // a specific EOI for IRQ 4 ends it too
    EXPECT_EQ(inportb(0x20), 0x00);
}

TEST_F(Interrupts, DisableWaitsForARunningHandler) {
    hookCom1();
    holdHandler = true;
    machine_.com1().receive('h');
    // The handler has to be inside its loop before disable() is called; otherwise disable() could
    // come first and hold the delivery back. The call goes to a second thread because it blocks
    // until this one clears holdHandler.
    ASSERT_TRUE(eventually([] { return handlerRunning.load(); }));
    std::atomic<bool> disabled{false};
    std::thread foreground([&] {
        disable();
        disabled = true;
    });
    settle();
    EXPECT_FALSE(disabled);  // still inside the handler
    holdHandler = false;
    foreground.join();
    EXPECT_TRUE(disabled);
    EXPECT_FALSE(handlerRunning);
    EXPECT_EQ(handlerCalls, 1);
    enable();
}

TEST_F(Interrupts, RequestWithoutAHandlerWaitsForOne) {
    outportb(0x3FC, 0x0B);
    outportb(0x3F9, 0x01);
    outportb(0x21, inportb(0x21) & ~kIrq4Bit);
    machine_.com1().receive('w');
    settle();
    EXPECT_EQ(machine_.pic().deliveries(), 0u);
    // UART and mask are ready and the request is pending, so hooking the vector alone must set off
    // the delivery.
    setvect(kCom1Vector, receiveHandler);
    ASSERT_TRUE(eventually([] { return handlerCalls == 1; }));
    EXPECT_EQ(receivedSoFar(), "w");
}

TEST_F(Interrupts, UnhookedVectorGetsNoMoreCalls) {
    hookCom1();
    machine_.com1().receive('a');
    ASSERT_TRUE(eventually([] { return handlerCalls == 1; }));
    // The terminal's unhook: restore the vector, mask IRQ 3 and 4.
    disable();
    setvect(kCom1Vector, nullptr);
    outportb(0x21, inportb(0x21) | 0x18);
    enable();
    machine_.com1().receive('b');
    settle();
    EXPECT_EQ(handlerCalls, 1);
}

}  // namespace
