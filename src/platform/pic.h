// The master 8259 interrupt controller (ports 20h/21h), the real-mode interrupt vector table and
// the CPU's interrupt flag. Devices raise IRQ lines from their own threads; the controller
// delivers an unmasked, enabled IRQ by calling the handler hooked at vector 8+irq on its own
// delivery thread. The handler acknowledges with a non-specific EOI (20h to port 20h); until it
// does, the controller delivers nothing further, like the real in-service register.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/port_bus.h"

namespace platform {

using InterruptHandler = void (*)();

class Pic final : public IoDevice {
  public:
    Pic();
    ~Pic() override;

    // 21h: the mask register; 20h: the in-service register, or the request register (raised
    // lines) after OCW3 0Ah until OCW3 0Bh.
    uint8_t in8(uint16_t port) override;
    // 21h: mask; 20h: 20h is the non-specific EOI, 60h-67h the specific EOI of IRQ 0-7,
    // 0Ah/0Bh select the register that 20h reads.
    void out8(uint16_t port, uint8_t value) override;

    uint8_t mask() const;
    // A device's interrupt line. Level-like: a raised line stays pending until delivered; the
    // device lowers it when its condition is gone (for the UART: receive buffer empty).
    void setIrqLine(int irq, bool raised);

    // The vector table (256 entries). Handlers are plain functions; entries without a handler
    // are null. getvect/setvect of the C library land here.
    InterruptHandler getVector(int vector) const;
    void setVector(int vector, InterruptHandler handler);

    // CLI / STI. disable() returns only after a running handler has finished, so that code
    // between disable() and enable() never overlaps a handler.
    void disableInterrupts();
    void enableInterrupts();
    bool interruptsEnabled() const;

    // Number of handler calls so far (for tests).
    uint64_t deliveries() const;

  private:
    void deliveryLoop();
    int deliverableIrqLocked() const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::array<InterruptHandler, 256> vectors_{};
    uint8_t mask_ = 0xB8;  // as the BIOS leaves it: IRQ 0, 1, 2 and 6 open, 3, 4, 5 and 7 masked
    uint8_t lines_ = 0;    // raised IRQ lines
    uint8_t inService_ = 0;
    bool readRequestRegister_ = false;
    bool interruptsEnabled_ = true;
    bool inHandler_ = false;
    bool stopping_ = false;
    uint64_t deliveries_ = 0;
    std::thread thread_;
};

}  // namespace platform
