#include "platform/pc.h"

#include "platform/keyboard.h"

using platform::machine;

uint64_t rdtsc() {
    return machine().readTsc();
}

uint32_t biosTicks() {
    return machine().biosClock().ticks();
}

void delay(unsigned milliseconds) {
    // Widened before the multiplication: 5000 ms is 5,000,000,000 ns, more than 32 bits hold.
    machine().clock().sleepNs(static_cast<uint64_t>(milliseconds) * 1000000u);
}

void setSystemTimerDivisor(uint16_t divisor) {
    constexpr uint16_t kTimerChannel0 = 0x40;
    outportb(kTimerChannel0, static_cast<uint8_t>(divisor & 0xFF));
    outportb(kTimerChannel0, static_cast<uint8_t>(divisor >> 8));
}

void sound(unsigned hz) {
    machine().speaker().sound(hz);
}

void nosound() {
    machine().speaker().nosound();
}

int kbhit() {
    platform::KeySource* source = platform::keySource();
    // The conditional covers the whole && expression, so a missing source gives 0.
    return source && source->keyWaiting() ? 1 : 0;
}

bool takeWaitingKey(int charCode) {
    platform::KeySource* source = platform::keySource();
    return source != nullptr && source->takeKey(charCode);
}

int getch() {
    // Without a keyboard no key will ever come; -1 says so instead of blocking for ever.
    platform::KeySource* source = platform::keySource();
    return source ? source->readKey() : -1;
}

std::string serialLineProblem(uint16_t uartBase) {
    return machine().serialLineProblem(uartBase);
}

const platform::KernelDrive* kernelDrive() {
    return platform::hasMachine() ? machine().kernelDrive() : nullptr;
}

InterruptHandler getvect(int vector) {
    return machine().pic().getVector(vector);
}

void setvect(int vector, InterruptHandler handler) {
    machine().pic().setVector(vector, handler);
}

void disable() {
    machine().pic().disableInterrupts();
}

void enable() {
    machine().pic().enableInterrupts();
}

void int86(int number, platform::CpuRegs& regs) {
    machine().int86(number, regs);
}

void farCall(uint16_t segment, uint16_t offset, platform::CpuRegs& regs) {
    machine().farCall(segment, offset, regs);
}
