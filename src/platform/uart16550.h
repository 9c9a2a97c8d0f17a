// An 8250/16550-compatible UART at COM1 (3F8h, IRQ 4) or COM2 (2F8h, IRQ 3). Received bytes
// enter a 16-byte FIFO from the line's thread; while the FIFO holds data, the receive-data
// interrupt is enabled in IER and OUT2 is set in MCR, the IRQ line is raised at the PIC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/pic.h"
#include "platform/port_bus.h"
#include "platform/serial_line.h"

namespace platform {

class Uart16550 final : public IoDevice {
  public:
    static constexpr uint32_t kClockHz = 115200;  // divisor 1
    static constexpr size_t kFifoSize = 16;

    Uart16550(uint16_t base, int irq, Pic& pic);

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;

    void setLine(SerialLine* line);  // nullptr: nothing on the line (transmits are dropped)
    SerialLine* line() const;

    // A byte arrived on the line. Any thread. With the receive FIFO full the byte is lost and
    // the overrun is counted (LSR bit 1 until the line status is read).
    void receive(uint8_t byte);
    // Free places in the receive FIFO: a line that can pace its bytes waits while it is 0, as
    // a real wire would not deliver faster than the character time.
    size_t receiveRoom() const;

    uint16_t base() const { return base_; }
    uint16_t divisor() const;
    uint32_t baud() const;  // kClockHz / divisor, 0 when the divisor is 0
    uint8_t lineControl() const;
    uint8_t modemControl() const;
    uint8_t interruptEnable() const;
    uint64_t overruns() const;

  private:
    uint8_t interruptIdentLocked() const;
    void updateIrqLocked();

    const uint16_t base_;
    const int irq_;
    Pic& pic_;
    mutable std::mutex mutex_;
    SerialLine* line_ = nullptr;
    std::deque<uint8_t> fifo_;
    uint16_t divisor_ = 12;  // 9600 until programmed
    uint8_t ier_ = 0, lcr_ = 0x03, mcr_ = 0, scratch_ = 0;
    bool fifoEnabled_ = false;     // FCR bit 0, seen in IIR bits 7-6
    bool transmitterIrq_ = false;  // THR empty is pending until IIR reports it or THR is written
    bool irqRaised_ = false;
    bool speedChanged_ = true;  // the line hears the speed when DLAB is next cleared
    bool overrun_ = false;
    uint64_t overruns_ = 0;
};

}  // namespace platform
