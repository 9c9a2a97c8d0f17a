/*
 * Sends bytes by polling the UART and receives them through an interrupt handler that stores each
 * one in uartRingBuffer. Hooking saves the old vector, points it at the handler, programs the chip
 * and only then unmasks its IRQ; unhooking puts the saved vector back and masks the line. The port
 * and speed are read from configRecord at each use, while handlerPort keeps the port that was
 * actually hooked.
 */
#include "terminal/uart.h"

#include "ata/ata_wait.h"
#include "platform/pc.h"
#include "services/config.h"
#include "terminal/ring_buffer.h"

std::atomic<RingBuffer*> uartRingBuffer{nullptr};
std::atomic<void (*)()> uartReceiveNotify{nullptr};
platform::InterruptHandler savedUartVector = nullptr;

namespace {

constexpr uint32_t kDefaultBaud = 7200;
// A transmitter holding register empties within one character time; a second is far beyond
// any speed the UART runs at.
constexpr uint32_t kTransmitLimitTicks = 19;

// The port the hooked handler reads. Written only with interrupts disabled (which waits for a
// running handler to finish), so the handler never sees a port half way through a change.
std::atomic<uint16_t> handlerPort{uart_port::kCom1};

uint16_t comPort() {
    return configRecord.comPort;
}

// False means the register stayed full for the whole limit, so the caller must not write.
bool waitTransmitterEmpty(uint16_t port) {
    const uint32_t start = biosTicks();
    while ((inportb(static_cast<uint16_t>(port + uart_reg::kLineStatus)) &
            uart_reg::kLsrThrEmpty) == 0) {
        if (ticksSince(start) >= kTransmitLimitTicks) return false;
    }
    return true;
}

// Call with interrupts disabled. The old entry is saved before it is replaced, as savedUartVector
// holds just one.
void pointVectorAtHandler(uint16_t port) {
    const int vector = uartVector(port);
    savedUartVector = getvect(vector);
    setvect(vector, uartRxHandler);
    handlerPort.store(port, std::memory_order_relaxed);
}

// A cleared bit lets an IRQ through. The other lines keep their state: for COM1 a mask of BCh
// becomes ACh.
void unmaskIrqOf(uint16_t port) {
    outportb(pic_port::kMask,
             static_cast<uint8_t>(inportb(pic_port::kMask) & ~uartIrqMaskBit(port)));
}

void maskBothSerialIrqs() {
    outportb(pic_port::kMask, static_cast<uint8_t>(inportb(pic_port::kMask) | pic_port::kIrq3Bit |
                                                   pic_port::kIrq4Bit));
}

}  // namespace

uint16_t uartDivisor(uint32_t baud) {
    if (baud == 0) baud = kDefaultBaud;
    if (baud > kUartMaxBaud) return 1;
    const uint32_t divisor = kUartMaxBaud / baud;
    return divisor > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(divisor);
}

bool uartSpeedValid(uint32_t baud) {
    return baud >= kUartMinBaud && baud <= kUartMaxBaud;
}

int uartIrq(uint16_t port) {
    return port == uart_port::kCom2 ? 3 : 4;
}

int uartVector(uint16_t port) {
    return 8 + uartIrq(port);
}

uint8_t uartIrqMaskBit(uint16_t port) {
    return static_cast<uint8_t>(1u << uartIrq(port));
}

// The order matters: offsets 0 and 1 take the divisor only while DLAB is set, so 9600 baud writes
// 0Ch and 00h there. Writing kLcr8N1 clears DLAB, after which offset 1 is the interrupt enable
// register again.
void uartInit() {
    const uint16_t port = comPort();
    const uint16_t divisor = uartDivisor(configRecord.comBaud);
    outportb(static_cast<uint16_t>(port + uart_reg::kLineControl), uart_reg::kLcrDlab);
    outportb(static_cast<uint16_t>(port + uart_reg::kData), static_cast<uint8_t>(divisor & 0xFF));
    outportb(static_cast<uint16_t>(port + uart_reg::kInterruptEnable),
             static_cast<uint8_t>(divisor >> 8));
    outportb(static_cast<uint16_t>(port + uart_reg::kLineControl), uart_reg::kLcr8N1);
    outportb(static_cast<uint16_t>(port + uart_reg::kModemControl), uart_reg::kMcrDtrRtsOut2);
    outportb(static_cast<uint16_t>(port + uart_reg::kInterruptEnable), uart_reg::kIerReceivedData);
}

void uartSend(uint8_t byte) {
    const uint16_t port = comPort();
    // A byte that finds no room within the limit is dropped without notice to the caller.
    if (!waitTransmitterEmpty(port)) return;
    outportb(static_cast<uint16_t>(port + uart_reg::kData), byte);
    waitTransmitterEmpty(port);
}

void uartRxHandler() {
    const uint16_t port = handlerPort.load(std::memory_order_relaxed);
    // Read even when there is no buffer, since the read is what clears the UART's receive
    // interrupt.
    const uint8_t byte = inportb(static_cast<uint16_t>(port + uart_reg::kData));
    if (RingBuffer* buffer = uartRingBuffer.load(std::memory_order_acquire)) buffer->put(byte);
    // Comes after put(), so a loop woken by it finds the byte already stored.
    if (auto notify = uartReceiveNotify.load(std::memory_order_acquire)) notify();
    outportb(pic_port::kCommand, pic_port::kNonSpecificEoi);
}

void hookUartIrq() {
    disable();
    pointVectorAtHandler(comPort());
    uartInit();
    unmaskIrqOf(comPort());
    enable();
}

void rehookUartIrq(uint16_t oldPort) {
    disable();
    maskBothSerialIrqs();
    // Must precede pointVectorAtHandler(), which overwrites savedUartVector. If the port is
    // unchanged, saving first would record uartRxHandler as its own predecessor.
    setvect(uartVector(oldPort), savedUartVector);
    pointVectorAtHandler(comPort());
    uartInit();
    unmaskIrqOf(comPort());
    enable();
}

void unhookUartIrq() {
    disable();
    // The entry that was hooked, which is the current port's unless the settings changed without
    // a re-hook.
    setvect(uartVector(handlerPort.load(std::memory_order_relaxed)), savedUartVector);
    maskBothSerialIrqs();
    enable();
}
