// The UART driver against the virtual PC's 16550 models, its 8259 and vector table: how a speed
// becomes a divisor, where the handler is hooked and which IRQ is opened, and bytes to and from
// the far end of the line (the drive console, a pty).
#include "terminal/uart.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/pc.h"
#include "services/config.h"
#include "terminal_fixture.h"

namespace {

// A vector value that can be told from both null and the driver's handler.
void noHandler() {}

// The divisor is 115200 / baud: 9600 gives 12. Speed 1 would need 115200, above FFFFh, and is held
// at FFFFh; 230400 would give 0 and is held at 1; speed 0 gets 16, the divisor of 7200.
struct DivisorCase {
    uint32_t baud;
    uint16_t divisor;
};

class UartSpeed : public TerminalMachineTest, public ::testing::WithParamInterface<DivisorCase> {};

TEST_P(UartSpeed, InitProgramsTheDivisorAnd8N1WithTheReceiveInterrupt) {
    configRecord.comBaud = GetParam().baud;
    uartInit();
    platform::Uart16550& uart = com(1);
    EXPECT_EQ(uart.divisor(), GetParam().divisor);
    // Eight data bits, no parity, one stop bit. Bit 7 is clear, so the divisor latch is closed
    // again and the data register can be reached.
    EXPECT_EQ(uart.lineControl(), 0x03);
    // DTR, RTS and OUT2; on a PC, OUT2 connects the UART's interrupt to the 8259.
    EXPECT_EQ(uart.modemControl(), 0x0B);
    EXPECT_EQ(uart.interruptEnable(), 0x01);
    EXPECT_EQ(uartDivisor(GetParam().baud), GetParam().divisor);
}

// 0 and speeds the divisor cannot express are clamped, never programmed as divisor 0.
INSTANTIATE_TEST_SUITE_P(Speeds, UartSpeed,
                         ::testing::Values(DivisorCase{9600, 12}, DivisorCase{115200, 1},
                                           DivisorCase{2400, 48}, DivisorCase{7200, 16},
                                           DivisorCase{57600, 2}, DivisorCase{0, 16},
                                           DivisorCase{230400, 1}, DivisorCase{1, 0xFFFF},
                                           DivisorCase{2, 57600}));

// The limits follow from the division: 2 gives 57600, which fits 16 bits, 1 gives 115200, which
// does not, and 115201 gives 0. uartInit still takes such speeds by clamping them; this check
// refuses them.
TEST(UartSpeedRange, OnlySpeedsWithADivisorOf1ToFFFFhAreUsable) {
    EXPECT_FALSE(uartSpeedValid(0));
    EXPECT_FALSE(uartSpeedValid(1));
    EXPECT_TRUE(uartSpeedValid(2));
    EXPECT_TRUE(uartSpeedValid(115200));
    EXPECT_FALSE(uartSpeedValid(115201));
}

class UartHook : public TerminalMachineTest {};

// COM1 at 3F8h uses IRQ 4, which is vector 0Ch and mask bit 10h; COM2 at 2F8h uses IRQ 3, vector
// 0Bh and bit 08h.
struct RoutingCase {
    uint16_t port;
    int vector;
    uint8_t maskBit;
};

TEST_F(UartHook, HookPointsThePortsVectorAtTheHandlerAndOpensOnlyItsIrq) {
    for (const RoutingCase& c : {RoutingCase{0x3F8, 0x0C, 0x10}, RoutingCase{0x2F8, 0x0B, 0x08}}) {
        SCOPED_TRACE(c.port);
        configRecord.comPort = c.port;
        pic().setVector(c.vector, noHandler);
        // Both serial IRQs start masked, so the check after hooking shows that one bit was cleared
        // and the rest of the mask was kept. Port 21h is the 8259's mask register.
        const uint8_t maskBefore = pic().mask() | 0x18;
        outportb(0x21, maskBefore);

        hookUartIrq();
        EXPECT_EQ(pic().getVector(c.vector), uartRxHandler);
        EXPECT_EQ(pic().mask(), maskBefore & ~c.maskBit);
        EXPECT_EQ(savedUartVector, noHandler);
        EXPECT_EQ(com(c.port == 0x2F8 ? 2 : 1).interruptEnable(), 0x01);

        unhookUartIrq();
        EXPECT_EQ(pic().getVector(c.vector), noHandler);
        EXPECT_EQ(pic().mask() & 0x18, 0x18);  // IRQ 3 and 4 masked whichever port was used
        EXPECT_TRUE(pic().interruptsEnabled());
    }
}

TEST_F(UartHook, RehookMovesTheHandlerToTheNewPortAndRestoresTheOldVector) {
    pic().setVector(0x0C, noHandler);
    // A null vector is a valid old value too: unhooking has to put it back like any other.
    pic().setVector(0x0B, nullptr);
    configRecord.comPort = 0x3F8;
    hookUartIrq();

    configRecord.comPort = 0x2F8;
    configRecord.comBaud = 19200;
    // The argument is the port being left; the new port and speed are read from the configuration,
    // which must therefore be changed first.
    rehookUartIrq(0x3F8);
    EXPECT_EQ(pic().getVector(0x0C), noHandler);
    EXPECT_EQ(pic().getVector(0x0B), uartRxHandler);
    EXPECT_EQ(pic().mask() & 0x18, 0x10);  // IRQ 3 open, IRQ 4 masked
    // 115200 / 19200 = 6, so rehooking has also programmed the new port.
    EXPECT_EQ(com(2).divisor(), 6);

    unhookUartIrq();
    EXPECT_EQ(pic().getVector(0x0B), nullptr);
    EXPECT_EQ(pic().mask() & 0x18, 0x18);
}

TEST_F(UartHook, TheDriveConsoleAnswersACommandThroughTheInterruptHandler) {
    startTerminalLink(nullptr);
    ASSERT_NE(terminalRing(), nullptr);
    sendText("ver\r");
    const std::string got = receiveUntil(*terminalRing(), "DIAG> ");
    EXPECT_NE(got.find("ver\r\nVirtual drive console"), std::string::npos) << got;
    // The answer has far more than ten bytes; the count shows that interrupts brought them in.
    EXPECT_GT(pic().deliveries(), 10u);
}

TEST_F(UartHook, StopTerminalLinkLeavesTheVectorAndMaskAsTheyWere) {
    pic().setVector(0x0C, noHandler);
    startTerminalLink(nullptr);
    EXPECT_TRUE(terminalOpen);
    stopTerminalLink();
    EXPECT_FALSE(terminalOpen);
    EXPECT_EQ(terminalRing(), nullptr);
    EXPECT_EQ(pic().getVector(0x0C), noHandler);
    EXPECT_EQ(pic().mask() & 0x18, 0x18);
    // The driver's own pointer is cleared along with the link's ring.
    EXPECT_EQ(uartRingBuffer.load(), nullptr);
}

class UartPty : public TerminalMachineTest {
  protected:
    // COM1 becomes a pty whose other end the test opens itself, in place of the drive console.
    std::string profileText() const override { return "[machine]\ncom1 pty\ncom2 none\n"; }
    void SetUp() override {
        // The base class comes first, as it creates the machine that is asked for the path.
        TerminalMachineTest::SetUp();
        const std::string path = pc_->serialPath(1);
        ASSERT_FALSE(path.empty());
        // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
        slave_ = open(path.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0) << path;
        termios raw{};
        tcgetattr(slave_, &raw);
        // Without raw mode the terminal layer would echo bytes, turn CR into LF and act on control
        // characters.
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped early; -1 means that nothing was opened.
        if (slave_ >= 0) close(slave_);
        TerminalMachineTest::TearDown();
    }
    // Returns what has come after 30 seconds at the latest, so the result may be short; it may
    // also be longer than count, as a read takes up to 64 bytes. The 100 ms poll lets the loop
    // look at the deadline.
    std::string readSlave(size_t count) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{slave_, POLLIN, 0};
            if (poll(&fd, 1, 100) > 0) {
                char buffer[64];
                const ssize_t n = read(slave_, buffer, sizeof buffer);
                if (n > 0) got.append(buffer, static_cast<size_t>(n));
            }
        }
        return got;
    }
    int slave_ = -1;
};

TEST_F(UartPty, BytesCrossThePtyBothWaysUnchanged) {
    startTerminalLink(nullptr);
    // The explicit length of 10 keeps the zero byte, at which the string would otherwise end.
    const std::string toMorv = std::string("\x1B=\"%AB\r\n\x00\xFF", 10);
    ASSERT_EQ(write(slave_, toMorv.data(), toMorv.size()), static_cast<ssize_t>(toMorv.size()));
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (got.size() < toMorv.size() && std::chrono::steady_clock::now() < deadline) {
        if (terminalRing()->count() > 0) {
            got += static_cast<char>(terminalRing()->get());
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(got, toMorv);

    sendText("id\r");
    uartSend(0x1B);
    // CR arrives as CR, with no LF added, and the single byte follows the text in order.
    EXPECT_EQ(readSlave(4), "id\r\x1B");
}

}  // namespace
