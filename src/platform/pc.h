// What the program gets from its PC, under the names of the DOS C library it was written for.
// Every call goes to the current platform::Machine (machine.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cpu_regs.h"
#include "platform/machine.h"
#include "platform/pic.h"
#include "platform/xms_driver.h"

// x86 port I/O.
inline uint8_t inportb(uint16_t port) {
    return platform::currentBus->in8(port);
}
inline void outportb(uint16_t port, uint8_t value) {
    platform::currentBus->out8(port, value);
}
inline uint16_t inport(uint16_t port) {
    return platform::currentBus->in16(port);
}
inline void outport(uint16_t port, uint16_t value) {
    platform::currentBus->out16(port, value);
}
inline uint32_t inportd(uint16_t port) {
    return platform::currentBus->in32(port);
}
inline void outportd(uint16_t port, uint32_t value) {
    platform::currentBus->out32(port, value);
}
// REP INSW / OUTSW / INSD / OUTSD.
inline void insw(uint16_t port, uint16_t* dst, size_t count) {
    platform::currentBus->ins16(port, dst, count);
}
inline void outsw(uint16_t port, const uint16_t* src, size_t count) {
    platform::currentBus->outs16(port, src, count);
}
inline void insd(uint16_t port, uint32_t* dst, size_t count) {
    platform::currentBus->ins32(port, dst, count);
}
inline void outsd(uint16_t port, const uint32_t* src, size_t count) {
    platform::currentBus->outs32(port, src, count);
}

// RDTSC.
uint64_t rdtsc();

// The BIOS tick count since midnight (biostime(0, 0)); about 18.2 per second unless the timer
// was reprogrammed. The caller handles the roll-over at midnight.
uint32_t biosTicks();

// The C library's millisecond delay.
void delay(unsigned milliseconds);

// The system timer's channel 0 (the BIOS tick): `divisor` low byte then high byte to port 40h,
// 0 for 65536 (the BIOS rate). The mode is left as the BIOS set it.
void setSystemTimerDivisor(uint16_t divisor);

// PC speaker.
void sound(unsigned hz);
void nosound();

// Direct keyboard polling.
int kbhit();
int getch();
// Takes a waiting key with this character code (27: Esc) out of the keyboard buffer, leaving
// every other key where it is; false when there is none.
bool takeWaitingKey(int charCode);

// Interrupt vectors and the interrupt flag.
using platform::InterruptHandler;
InterruptHandler getvect(int vector);
void setvect(int vector, InterruptHandler handler);
void disable();
void enable();

// Why the serial line behind the UART at this base port cannot be used (UTF-8); empty when it
// can. The host PC opens its device here, so a terminal learns of a missing or forbidden
// device before it starts.
std::string serialLineProblem(uint16_t uartBase);

// The one drive every channel leads to on a machine that reaches it through the kernel
// (--device); null on a PC whose channels are its own, and while no machine is set.
const platform::KernelDrive* kernelDrive();

// Software interrupts and far calls (the XMS driver).
void int86(int number, platform::CpuRegs& regs);
void farCall(uint16_t segment, uint16_t offset, platform::CpuRegs& regs);
