// The low end of the serial terminal: an 8250-compatible UART at COM1 (3F8h, IRQ 4, vector 0Ch)
// or COM2 (2F8h, IRQ 3, vector 0Bh), as configRecord.comPort says, at configRecord.comBaud bits
// per second, 8N1. Bytes go out by polling; received bytes come in through uartRxHandler, one
// per interrupt, into the terminal's ring buffer.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/pic.h"

class RingBuffer;

namespace uart_port {
constexpr uint16_t kCom1 = 0x3F8, kCom2 = 0x2F8;
}  // namespace uart_port

// Offsets of the UART registers from its base port, and the values the driver writes.
namespace uart_reg {
constexpr uint16_t kData = 0;             // RBR / THR; divisor low byte while DLAB is set
constexpr uint16_t kInterruptEnable = 1;  // divisor high byte while DLAB is set
constexpr uint16_t kLineControl = 3;
constexpr uint16_t kModemControl = 4;
constexpr uint16_t kLineStatus = 5;
constexpr uint8_t kLcrDlab = 0x80, kLcr8N1 = 0x03;
constexpr uint8_t kMcrDtrRtsOut2 = 0x0B;  // OUT2 lets the interrupt line reach the controller
constexpr uint8_t kIerReceivedData = 0x01;
constexpr uint8_t kLsrDataReady = 0x01, kLsrThrEmpty = 0x20;
}  // namespace uart_reg

// The 8259's ports and the bits of the serial IRQs in its mask register.
namespace pic_port {
constexpr uint16_t kCommand = 0x20, kMask = 0x21;
constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr uint8_t kIrq3Bit = 0x08, kIrq4Bit = 0x10;
}  // namespace pic_port

// The UART's input clock divided by 16: divisor 1 gives this speed.
constexpr uint32_t kUartMaxBaud = 115200;
constexpr uint32_t kUartMinBaud = 2;  // below this the divisor does not fit its 16 bits

// 115200 / baud (9600 gives 12, 7200 gives 16, 115200 gives 1). A speed the UART cannot run,
// which a hand-edited settings file may hold, is clamped rather than programmed as a divisor 0
// or cut to 16 bits: 0 takes the default 7200, above 115200 gives 1, 1 gives FFFFh.
uint16_t uartDivisor(uint32_t baud);
// Whether `baud` can be programmed as it is (kUartMinBaud to kUartMaxBaud).
bool uartSpeedValid(uint32_t baud);

// Interrupt routing of a UART base port (COM2 for 2F8h, COM1 for anything else).
int uartIrq(uint16_t port);
int uartVector(uint16_t port);
uint8_t uartIrqMaskBit(uint16_t port);

void uartInit();
// Waits for an empty transmitter holding register, writes the byte, waits again. Each wait is
// bounded, so a UART that never empties its register cannot hold the program.
void uartSend(uint8_t byte);

// The interrupt handler: one byte from the receiver into uartRingBuffer, then the EOI.
void uartRxHandler();
void hookUartIrq();
void rehookUartIrq(uint16_t oldPort);
void unhookUartIrq();

// The buffer the handler fills; set before the handler is hooked, cleared after it is unhooked.
extern std::atomic<RingBuffer*> uartRingBuffer;
// Called by the handler after each byte it stored (null: nothing), on the interrupt's thread.
extern std::atomic<void (*)()> uartReceiveNotify;
// The vector table entry as it was before the handler was hooked.
extern platform::InterruptHandler savedUartVector;
