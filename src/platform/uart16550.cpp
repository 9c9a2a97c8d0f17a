/*
 * Emulates the UART's registers between the program's port accesses and a SerialLine. Received
 * bytes queue in a FIFO that data reads drain, while transmitted bytes go straight to the line, or
 * back into the FIFO in loopback. Register accesses and arriving bytes end by recomputing the
 * interrupt condition and passing a change to the Pic. One mutex guards the state, and it is
 * released before the line is called, because the line may call back from its own thread.
 */
#include "platform/uart16550.h"

namespace platform {

namespace {
// Register offsets from the base port.
constexpr uint16_t kData = 0;             // RBR / THR; DLL while DLAB is set
constexpr uint16_t kInterruptEnable = 1;  // IER; DLM while DLAB is set
constexpr uint16_t kInterruptIdent = 2;   // IIR (read) / FCR (write)
constexpr uint16_t kLineControl = 3;
constexpr uint16_t kModemControl = 4;
constexpr uint16_t kLineStatus = 5;
constexpr uint16_t kModemStatus = 6;
constexpr uint16_t kScratch = 7;

constexpr uint8_t kLcrDlab = 0x80;
constexpr uint8_t kIerReceivedData = 0x01;
constexpr uint8_t kIerTransmitterEmpty = 0x02;
constexpr uint8_t kIerLineStatus = 0x04;
constexpr uint8_t kMcrOut2 = 0x08;
constexpr uint8_t kMcrLoopback = 0x10;
constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrOverrun = 0x02;
constexpr uint8_t kLsrThrEmpty = 0x20;
constexpr uint8_t kLsrTransmitterEmpty = 0x40;
constexpr uint8_t kIirNonePending = 0x01;
constexpr uint8_t kIirLineStatus = 0x06;
constexpr uint8_t kIirReceivedData = 0x04;
constexpr uint8_t kIirThrEmpty = 0x02;
constexpr uint8_t kIirFifosEnabled = 0xC0;
}  // namespace

Uart16550::Uart16550(uint16_t base, int irq, Pic& pic) : base_(base), irq_(irq), pic_(pic) {}

// Marks the speed as changed so that the next line-control write with DLAB clear tells the new
// line its rate. The line is connected after the lock is released, so it can call back into the
// UART at once. A null line disconnects.
void Uart16550::setLine(SerialLine* line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        line_ = line;
        speedChanged_ = true;
    }
    if (line) line->connect(this);
}

SerialLine* Uart16550::line() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return line_;
}

// Reports one cause in falling priority: overrun, received data, transmitter empty, each only if
// its enable bit is set. A clear bit 0 means an interrupt is pending. With FIFOs enabled, waiting
// data reads as C4h and no cause as C1h.
uint8_t Uart16550::interruptIdentLocked() const {
    uint8_t id = kIirNonePending;
    if ((ier_ & kIerLineStatus) && overrun_) {
        id = kIirLineStatus;
    } else if ((ier_ & kIerReceivedData) && !fifo_.empty()) {
        id = kIirReceivedData;
    } else if ((ier_ & kIerTransmitterEmpty) && transmitterIrq_) {
        id = kIirThrEmpty;
    }
    return static_cast<uint8_t>(id | (fifoEnabled_ ? kIirFifosEnabled : 0));
}

void Uart16550::updateIrqLocked() {
    // OUT2 gates the UART's interrupt output onto the bus, as on every PC serial card.
    const bool raised = !(interruptIdentLocked() & kIirNonePending) && (mcr_ & kMcrOut2);
    // Only changes reach the Pic. It is called with this mutex held, so the lock order is UART
    // first, then Pic; the Pic runs handlers without its own lock, which lets them access these
    // ports.
    if (raised == irqRaised_) return;
    irqRaised_ = raised;
    pic_.setIrqLine(irq_, raised);
}

uint8_t Uart16550::in8(uint16_t port) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint8_t value = 0xFF;
    // A port below the base wraps to a large offset, matches no case and reads FFh.
    switch (static_cast<uint16_t>(port - base_)) {
        case kData:
            if (lcr_ & kLcrDlab) {
                value = static_cast<uint8_t>(divisor_);
            } else if (fifo_.empty()) {
                // An empty FIFO reads 0; the data-ready status bit tells this apart from a
                // received zero byte.
                value = 0;
            } else {
                value = fifo_.front();
                fifo_.pop_front();
            }
            break;
        case kInterruptEnable:
            value = (lcr_ & kLcrDlab) ? static_cast<uint8_t>(divisor_ >> 8) : ier_;
            break;
        case kInterruptIdent:
            // If overrun or received data is reported instead, the transmitter flag stays set and
            // shows up in a later read.
            value = interruptIdentLocked();
            // Reading the identification acknowledges a transmitter-empty interrupt.
            if ((value & 0x0F) == kIirThrEmpty) transmitterIrq_ = false;
            break;
        case kLineControl:
            value = lcr_;
            break;
        case kModemControl:
            value = mcr_;
            break;
        case kLineStatus:
            value = kLsrThrEmpty | kLsrTransmitterEmpty;  // transmission is instantaneous
            if (!fifo_.empty()) value |= kLsrDataReady;
            if (overrun_) value |= kLsrOverrun;
            // The read clears the flag, which also withdraws the line-status interrupt below; the
            // overruns_ total is kept.
            overrun_ = false;
            break;
        case kModemStatus:
            // For example, modem control 1Bh (loopback, OUT2, RTS, DTR) reads back as 80h + 10h +
            // 20h = B0h.
            if (mcr_ & kMcrLoopback) {
                // Loopback: RTS->CTS, DTR->DSR, OUT1->RI, OUT2->DCD.
                value = static_cast<uint8_t>(((mcr_ & 0x02) << 3) | ((mcr_ & 0x01) << 5) |
                                             ((mcr_ & 0x04) << 4) | ((mcr_ & 0x08) << 4));
            } else {
                value = line_ ? 0xB0 : 0x00;  // a connected line has CTS, DSR and DCD
            }
            break;
        case kScratch:
            value = scratch_;
            break;
    }
    // Reads have side effects: taking the last byte, for instance, can lower the interrupt line.
    updateIrqLocked();
    return value;
}

void Uart16550::out8(uint16_t port, uint8_t value) {
    // The targets are noted under the lock and called after it is released.
    SerialLine* transmitTo = nullptr;
    SerialLine* speedTo = nullptr;
    uint32_t speed = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        switch (static_cast<uint16_t>(port - base_)) {
            case kData:
                if (lcr_ & kLcrDlab) {
                    divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
                    speedChanged_ = true;
                } else if (mcr_ & kMcrLoopback) {
                    // A full FIFO drops the new byte and keeps the older ones, as receive() does.
                    if (fifo_.size() < kFifoSize) {
                        fifo_.push_back(value);
                    } else {
                        overrun_ = true;
                        ++overruns_;
                    }
                    transmitterIrq_ = true;
                } else {
                    // Without a line the byte is dropped, but the transmitter still reports empty,
                    // so an interrupt-driven sender keeps going.
                    transmitTo = line_;
                    transmitterIrq_ = true;  // the holding register is empty again at once
                }
                break;
            case kInterruptEnable:
                if (lcr_ & kLcrDlab) {
                    divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
                    speedChanged_ = true;
                } else {
                    // Enabling the transmitter interrupt with THR empty raises it at once.
                    if ((value & kIerTransmitterEmpty) && !(ier_ & kIerTransmitterEmpty)) {
                        transmitterIrq_ = true;
                    }
                    ier_ = value & 0x0F;
                }
                break;
            case kInterruptIdent:  // FIFO control
                fifoEnabled_ = value & 0x01;
                if (value & 0x02) fifo_.clear();
                break;
            case kLineControl:
                // Setting or clearing DLAB counts as a change too. Writing 83h, divisor bytes 0Ch
                // and 00h, then 03h calls setSpeed once, with kClockHz / 12, and never with a
                // half-written divisor.
                if (value != lcr_) speedChanged_ = true;
                lcr_ = value;
                // A zero divisor or an absent line leaves speedChanged_ set, so a later
                // line-control write can still announce the speed.
                if (!(lcr_ & kLcrDlab) && speedChanged_ && line_ && divisor_ != 0) {
                    speedChanged_ = false;
                    speedTo = line_;
                    speed = kClockHz / divisor_;
                }
                break;
            case kModemControl:
                mcr_ = value & 0x1F;
                break;
            case kScratch:
                scratch_ = value;
                break;
            default:
                break;  // LSR and MSR are read-only
        }
        // Needed after modem-control writes as well: clearing OUT2 lowers a raised interrupt line.
        updateIrqLocked();
    }
    // The line is called without the lock: its reader thread calls receive().
    if (speedTo) speedTo->setSpeed(speed);
    if (transmitTo) transmitTo->transmit(value);
}

void Uart16550::receive(uint8_t byte) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mcr_ & kMcrLoopback) return;  // the receiver listens to the transmitter only
    // The overrun flag lasts until the line status is read, while the counter keeps growing.
    if (fifo_.size() >= kFifoSize) {
        overrun_ = true;
        ++overruns_;
    } else {
        fifo_.push_back(byte);
    }
    updateIrqLocked();
}

// Only a snapshot: the program may drain the FIFO, or another byte may arrive, right after the
// lock is released.
size_t Uart16550::receiveRoom() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return kFifoSize - fifo_.size();
}

uint16_t Uart16550::divisor() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return divisor_;
}

uint32_t Uart16550::baud() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A zero divisor reports 0 baud, which avoids dividing by zero.
    return divisor_ ? kClockHz / divisor_ : 0;
}

uint8_t Uart16550::lineControl() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lcr_;
}

uint8_t Uart16550::modemControl() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mcr_;
}

uint8_t Uart16550::interruptEnable() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ier_;
}

uint64_t Uart16550::overruns() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return overruns_;
}

}  // namespace platform
