/*
 * Holds the state shared by the terminal's parts and brings the receive path up and down. Start
 * and stop check terminalOpen, so a repeated call does nothing.
 */
#include "terminal/terminal_link_state.h"

#include "terminal/ring_buffer.h"
#include "terminal/terminal_screen.h"
#include "terminal/uart.h"

bool terminalOpen = false;
TerminalLog terminalLog;

namespace {
RingBuffer* ring = nullptr;
const TerminalScreen* openScreen = nullptr;
}  // namespace

void startTerminalLink(void (*onReceive)()) {
    if (terminalOpen) return;
    ring = new RingBuffer(kTerminalRingSize);
    // Buffer and callback are published before the hook, because a byte may arrive as soon as the
    // interrupt is live.
    uartRingBuffer.store(ring, std::memory_order_release);
    uartReceiveNotify.store(onReceive, std::memory_order_release);
    hookUartIrq();
    terminalOpen = true;
}

void stopTerminalLink() {
    if (!terminalOpen) return;
    unhookUartIrq();
    // The handler is unhooked and none runs any more (unhooking waited for a running one).
    uartReceiveNotify.store(nullptr, std::memory_order_release);
    uartRingBuffer.store(nullptr, std::memory_order_release);
    delete ring;
    ring = nullptr;
    terminalLog.close();
    terminalOpen = false;
}

RingBuffer* terminalRing() {
    return ring;
}

void setTerminalScreen(const TerminalScreen* screen) {
    // The pointer is borrowed: whoever sets it must reset it to null before the screen goes.
    openScreen = screen;
}

const TerminalScreen* terminalScreen() {
    return openScreen;
}

bool terminalWrapOn() {
    return openScreen != nullptr && openScreen->wrap();
}
