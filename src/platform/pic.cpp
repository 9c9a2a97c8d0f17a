#include "platform/pic.h"

namespace platform {

namespace {
constexpr uint16_t kDataPort = 0x21;
constexpr int kFirstIrqVector = 8;  // the BIOS puts IRQ 0-7 at vectors 08h-0Fh
}  // namespace

Pic::Pic() : thread_([this] { deliveryLoop(); }) {}

Pic::~Pic() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

uint8_t Pic::in8(uint16_t port) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (port == kDataPort) return mask_;
    return readRequestRegister_ ? lines_ : inService_;
}

void Pic::out8(uint16_t port, uint8_t value) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (port == kDataPort) {
            mask_ = value;
        } else if (value == 0x20) {
            // Non-specific EOI: ends the highest-priority (lowest-numbered) IRQ in service.
            inService_ &= static_cast<uint8_t>(inService_ - 1);
        } else if ((value & 0xF8) == 0x60) {
            inService_ &= static_cast<uint8_t>(~(1u << (value & 7)));
        } else if (value == 0x0A || value == 0x0B) {
            readRequestRegister_ = value == 0x0A;
        }
    }
    changed_.notify_all();
}

uint8_t Pic::mask() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mask_;
}

void Pic::setIrqLine(int irq, bool raised) {
    if (irq < 0 || irq > 7) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint8_t bit = static_cast<uint8_t>(1u << irq);
        const uint8_t before = lines_;
        lines_ = raised ? (lines_ | bit) : (lines_ & ~bit);
        if (lines_ == before) return;
    }
    changed_.notify_all();
}

InterruptHandler Pic::getVector(int vector) const {
    if (vector < 0 || vector > 255) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    return vectors_[vector];
}

void Pic::setVector(int vector, InterruptHandler handler) {
    if (vector < 0 || vector > 255) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        vectors_[vector] = handler;
    }
    changed_.notify_all();
}

void Pic::disableInterrupts() {
    // A handler runs with the interrupt flag clear and IRET restores it, so what the handler
    // itself does with the flag does not outlive it.
    if (std::this_thread::get_id() == thread_.get_id()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    interruptsEnabled_ = false;
    changed_.wait(lock, [this] { return !inHandler_; });
}

void Pic::enableInterrupts() {
    if (std::this_thread::get_id() == thread_.get_id()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        interruptsEnabled_ = true;
    }
    changed_.notify_all();
}

bool Pic::interruptsEnabled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return interruptsEnabled_;
}

uint64_t Pic::deliveries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return deliveries_;
}

int Pic::deliverableIrqLocked() const {
    // Nothing nests: an IRQ in service holds back all others until its EOI.
    if (!interruptsEnabled_ || inHandler_ || inService_ != 0) return -1;
    const uint8_t requests = lines_ & static_cast<uint8_t>(~mask_);
    for (int irq = 0; irq < 8; ++irq) {
        // An unhooked vector has no handler to run; the request waits until one is hooked.
        if ((requests & (1u << irq)) && vectors_[kFirstIrqVector + irq]) return irq;
    }
    return -1;
}

void Pic::deliveryLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || deliverableIrqLocked() >= 0; });
        if (stopping_) return;
        const int irq = deliverableIrqLocked();
        const InterruptHandler handler = vectors_[kFirstIrqVector + irq];
        inService_ |= static_cast<uint8_t>(1u << irq);
        inHandler_ = true;
        lock.unlock();
        handler();
        lock.lock();
        inHandler_ = false;
        ++deliveries_;
        changed_.notify_all();
    }
}

}  // namespace platform
