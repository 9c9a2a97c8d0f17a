/*
 * Drives a Uart16550 through its I/O ports and checks the divisor latch, the receive FIFO,
 * interrupt identification, the IRQ line and loopback. The fixture puts the UART at 0x3F8 on IRQ 4
 * of a Pic; reg() and set() address registers by offset, and irqRaised() observes the interrupt
 * through the PIC instead of asking the UART. Bytes come in through receive() and go out to a
 * FakeLine, which records them. That line must be attached with setLine() before a test can expect
 * anything in its records.
 */
#include "platform/uart16550.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform_fixtures.h"

namespace {

using platform::Uart16550;

class FakeLine final : public platform::SerialLine {
  public:
    void transmit(uint8_t byte) override { sent.push_back(byte); }
    void setSpeed(uint32_t baud) override { speeds.push_back(baud); }
    void connect(Uart16550* uart) override { connected = uart; }
    std::vector<uint8_t> sent;
    std::vector<uint32_t> speeds;
    Uart16550* connected = nullptr;
};

class Uart : public ::testing::Test {
  protected:
    Uart() : uart_(0x3F8, 4, pic_) {}
    uint8_t reg(int offset) { return uart_.in8(static_cast<uint16_t>(0x3F8 + offset)); }
    void set(int offset, uint8_t value) {
        uart_.out8(static_cast<uint16_t>(0x3F8 + offset), value);
    }
    // 0x80 in the line control register sets DLAB, so offsets 0 and 1 take the low and high
    // divisor bytes; the final 0x03 clears it and selects 8N1. Divisor 384 goes out as 0x80, then
    // 0x01.
    void program(uint16_t divisor) {
        set(3, 0x80);
        set(0, static_cast<uint8_t>(divisor));
        set(1, static_cast<uint8_t>(divisor >> 8));
        set(3, 0x03);
    }
    // The PIC's request register: the UART's IRQ line as the controller sees it.
    bool irqRaised(int irq = 4) {
        // 0x0A makes reads of port 0x20 return the request register; 0x0B afterwards selects the
        // in-service register, so the probe does not leave the PIC in request mode.
        pic_.out8(0x20, 0x0A);
        const bool raised = pic_.in8(0x20) & (1 << irq);
        pic_.out8(0x20, 0x0B);
        return raised;
    }

    // Declared before uart_ because members are constructed in declaration order and uart_ takes
    // the PIC in its constructor.
    platform::Pic pic_;
    Uart16550 uart_;
    FakeLine line_;
};

TEST_F(Uart, DivisorLatchAndTheSpeedTheLineHears) {
    uart_.setLine(&line_);
    EXPECT_EQ(line_.connected, &uart_);
    struct Case {
        uint32_t baud;
        uint16_t divisor;
    };
    for (const Case& c :
         {Case{2400, 48}, Case{7200, 16}, Case{9600, 12}, Case{115200, 1}, Case{300, 384}}) {
        line_.speeds.clear();
        program(static_cast<uint16_t>(Uart16550::kClockHz / c.baud));
        EXPECT_EQ(uart_.divisor(), c.divisor);
        EXPECT_EQ(uart_.baud(), c.baud);
        // One speed per programming: going from divisor 1 to 384 passes through 128 once the low
        // byte is written, and that passing 900 baud must not reach the line.
        EXPECT_EQ(line_.speeds, std::vector<uint32_t>{c.baud}) << c.baud;
        set(3, 0x83);
        EXPECT_EQ(reg(0), c.divisor & 0xFF);
        EXPECT_EQ(reg(1), c.divisor >> 8);
        set(3, 0x03);
    }
    EXPECT_EQ(uart_.lineControl(), 0x03);
}

TEST_F(Uart, DlabSwitchesRegisters0And1) {
    set(1, 0x05);
    set(3, 0x80);
    set(1, 0x01);  // DLM, not IER
    EXPECT_EQ(reg(1), 0x01);
    set(3, 0x03);
    EXPECT_EQ(reg(1), 0x05);
    EXPECT_EQ(uart_.interruptEnable(), 0x05);
    // The high byte is the only divisor byte written, so 0x0C is what the UART started with:
    // divisor 12, or 9600 baud.
    EXPECT_EQ(uart_.divisor(), 0x010C);
    uart_.receive(0x42);
    set(3, 0x80);
    EXPECT_EQ(reg(0), 0x0C);  // the divisor, the byte stays in the FIFO
    set(3, 0x03);
    EXPECT_EQ(reg(0), 0x42);
}

TEST_F(Uart, ZeroDivisorTellsTheLineNothing) {
    uart_.setLine(&line_);
    program(0);
    EXPECT_EQ(uart_.baud(), 0u);
    EXPECT_TRUE(line_.speeds.empty());
}

TEST_F(Uart, LineStatusDataReadyAndTransmitterEmpty) {
    EXPECT_EQ(reg(5), 0x60);
    uart_.receive('a');
    EXPECT_EQ(reg(5), 0x61);
    EXPECT_EQ(reg(0), 'a');
    EXPECT_EQ(reg(5), 0x60);
}

TEST_F(Uart, FifoHoldsSixteenBytesAndCountsOverruns) {
    // Bytes 16 and 17 find the FIFO full and are dropped; the sixteen older ones survive in order,
    // as the reads below show.
    for (int i = 0; i < 18; ++i) uart_.receive(static_cast<uint8_t>(i));
    EXPECT_EQ(uart_.overruns(), 2u);
    EXPECT_EQ(uart_.receiveRoom(), 0u);
    EXPECT_EQ(reg(5), 0x63);  // data ready, overrun
    EXPECT_EQ(reg(5), 0x61);  // the overrun bit clears when read
    for (int i = 0; i < 16; ++i) EXPECT_EQ(reg(0), i);
    EXPECT_EQ(reg(5), 0x60);
    EXPECT_EQ(uart_.receiveRoom(), Uart16550::kFifoSize);
}

TEST_F(Uart, InterruptIdentificationByPriority) {
    EXPECT_EQ(reg(2), 0x01);
    set(2, 0x07);  // FIFOs on (and cleared)
    EXPECT_EQ(reg(2), 0xC1);
    set(1, 0x01);
    uart_.receive('d');
    EXPECT_EQ(reg(2), 0xC4);
    set(1, 0x05);
    for (int i = 0; i < 16; ++i) uart_.receive('o');  // one overrun
    EXPECT_EQ(reg(2), 0xC6);                          // line status first
    reg(5);
    EXPECT_EQ(reg(2), 0xC4);
    set(2, 0x03);  // clear the receive FIFO
    EXPECT_EQ(reg(5) & 0x01, 0);
    EXPECT_EQ(reg(2), 0xC1);
    set(1, 0x02);  // transmitter empty: pending at once, acknowledged by reading IIR
    EXPECT_EQ(reg(2), 0xC2);
    EXPECT_EQ(reg(2), 0xC1);
    set(0, 'x');
    EXPECT_EQ(reg(2), 0xC2);
}

TEST_F(Uart, IrqLineNeedsDataTheReceiveInterruptAndOut2) {
    struct Case {
        uint8_t ier, mcr;
        bool data, raised;
    };
    // The last row raises the line with OUT2 (0x08) alone, so DTR and RTS, the two low bits of the
    // other values, play no part.
    for (const Case& c : {Case{0x01, 0x0B, true, true}, Case{0x01, 0x03, true, false},
                          Case{0x00, 0x0B, true, false}, Case{0x01, 0x0B, false, false},
                          Case{0x01, 0x08, true, true}}) {
        set(2, 0x02);  // empty the FIFO
        set(1, c.ier);
        set(4, c.mcr);
        if (c.data) uart_.receive('z');
        EXPECT_EQ(irqRaised(), c.raised)
            << "IER " << int(c.ier) << " MCR " << int(c.mcr) << " data " << c.data;
    }
    // Reading the last byte lowers the line.
    set(2, 0x02);
    set(1, 0x01);
    set(4, 0x0B);
    uart_.receive('1');
    uart_.receive('2');
    reg(0);
    EXPECT_TRUE(irqRaised());
    reg(0);
    EXPECT_FALSE(irqRaised());
}

TEST(UartCom2, RaisesIrq3) {
    platform::Pic pic;
    Uart16550 uart(0x2F8, 3, pic);
    uart.out8(0x2F9, 0x01);
    uart.out8(0x2FC, 0x0B);
    uart.receive('c');
    pic.out8(0x20, 0x0A);
    // Comparing the whole request register means bit 3 must be the only one set.
    EXPECT_EQ(pic.in8(0x20), 0x08);
}

TEST_F(Uart, TransmitGoesToTheLineAndLoopbackStaysInside) {
    set(0, 'n');  // no line: dropped
    uart_.setLine(&line_);
    set(0, 'h');
    set(0, 'i');
    EXPECT_EQ(line_.sent, (std::vector<uint8_t>{'h', 'i'}));
    set(4, 0x1B);  // loopback
    set(0, 'L');
    uart_.receive('r');  // the receiver hears only the transmitter now
    EXPECT_EQ(line_.sent.size(), 2u);
    EXPECT_EQ(reg(0), 'L');
    // 'L' was the only byte in the FIFO, so 'r' was discarded on arrival.
    EXPECT_EQ(reg(5) & 0x01, 0);
    EXPECT_EQ(reg(6), 0xB0);  // RTS->CTS, DTR->DSR, OUT2->DCD; OUT1 (RI) is off
    set(7, 0x5A);
    EXPECT_EQ(reg(7), 0x5A);
    EXPECT_EQ(uart_.modemControl(), 0x1B);
}

}  // namespace
