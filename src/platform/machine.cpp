#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>

#include "platform/bcd.h"

namespace platform {

namespace {
PortBus noMachineBus;
Machine* currentMachine = nullptr;

}  // namespace

// Never null, so the port functions can use it without a check even before a machine is set.
PortBus* currentBus = &noMachineBus;

// clock_ and pic_ are declared ahead of the members that are built from them, and members are
// built in declaration order; keep that order in the class. The 4 and 3 are the PC's usual
// interrupt lines for COM1 and COM2.
Machine::Machine(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)),
      biosClock_(*clock_),
      speaker_(*clock_),
      com1_(ports::kCom1, 4, pic_),
      com2_(ports::kCom2, 3, pic_),
      pci_(nullptr),
      cmos_(biosClock_) {
    pit_.setClock(clock_.get());
    // Reprogramming the timer changes the pace of the BIOS tick count, as on a real PC, where the
    // timer drives it.
    pit_.setRateListener([this](double hz) { biosClock_.setRate(hz); });

    bus_.attach(ports::kPicCommand, 2, &pic_);
    bus_.attach(ports::kPitChannel0, 4, &pit_);
    bus_.attach(ports::kCmosIndex, 2, &cmos_);
    bus_.attach(ports::kCom1, 8, &com1_);
    bus_.attach(ports::kCom2, 8, &com2_);
    // Eight ports take in both the address register at 0CF8h and the data window at 0CFCh.
    bus_.attach(ports::kPciAddress, 8, &pci_);
}

Machine::~Machine() {
    // First let a running handler finish and hold back the others: a handler still uses the
    // bus and the models that are about to go.
    pic_.disableInterrupts();
    // A machine that is no longer current must not clear the pointers of the one that replaced it.
    if (currentMachine == this) setMachine(nullptr);
}

std::string Machine::serialLineProblem(uint16_t uartBase) {
    Uart16550* uart = uartBase == ports::kCom1   ? &com1_
                      : uartBase == ports::kCom2 ? &com2_
                                                 : nullptr;
    SerialLine* line = uart ? uart->line() : nullptr;
    return line ? line->unusableReason() : std::string();
}

void Machine::int86(int number, CpuRegs& regs) {
    switch (number) {
        case 0x2F:  // multiplex
            if (regs.ax == 0x4300) {
                // AL 80h is the answer for an installed driver; otherwise the registers stay as
                // they were.
                if (xms_.installed()) regs.setAl(0x80);
            } else if (regs.ax == 0x4310) {
                if (xms_.installed()) {
                    regs.es = XmsDriver::kEntrySegment;
                    regs.bx = XmsDriver::kEntryOffset;
                }
            }
            // 160Ah: Windows would clear AX; no Windows runs underneath, so AX stays 160Ah.
            break;
        case 0x21:  // DOS time
            if (regs.ah() == 0x2C) {
                int hour, minute, second, hundredths;
                biosClock_.dosTime(hour, minute, second, hundredths);
                // Plain binary, one value per byte: 13:45:30.50 gives CX 0D2Dh and DX 1E32h.
                regs.cx = static_cast<uint16_t>(hour << 8 | minute);
                regs.dx = static_cast<uint16_t>(second << 8 | hundredths);
            } else if (regs.ah() == 0x2D) {
                const bool ok = biosClock_.setDosTime(regs.ch(), regs.cl(), regs.dh(), regs.dl());
                regs.setAl(ok ? 0x00 : 0xFF);
            }
            break;
        case 0x1A:  // BIOS time of day
            if (regs.ah() == 0x00) {
                bool midnight = false;
                const uint32_t ticks = biosClock_.takeTicks(midnight);
                // The 32-bit count is split with its high half in CX: 00123456h gives CX 0012h and
                // DX 3456h.
                regs.cx = static_cast<uint16_t>(ticks >> 16);
                regs.dx = static_cast<uint16_t>(ticks);
                regs.setAl(midnight ? 1 : 0);
            } else if (regs.ah() == 0x01) {
                biosClock_.setTicks(static_cast<uint32_t>(regs.cx) << 16 | regs.dx);
            } else if (regs.ah() == 0x02) {
                const BiosClock::RtcTime t = biosClock_.readRtc();
                regs.cx = static_cast<uint16_t>(toBcd(t.hour) << 8 | toBcd(t.minute));
                regs.dx = static_cast<uint16_t>(toBcd(t.second) << 8);  // DL 0: no daylight saving
                regs.carry = false;  // the clock is never caught updating
            }
            break;
        default:
            break;
    }
}

// Only the entry address that int86 hands out for 2Fh/4310h is known; a call to another address
// leaves the registers unchanged.
void Machine::farCall(uint16_t segment, uint16_t offset, CpuRegs& regs) {
    if (segment == XmsDriver::kEntrySegment && offset == XmsDriver::kEntryOffset &&
        xms_.installed()) {
        xms_.call(regs);
    }
}

// The machine is not owned. Null puts back the bus that decodes nothing.
void setMachine(Machine* machine) {
    currentMachine = machine;
    currentBus = machine ? &machine->bus() : &noMachineBus;
}

Machine& machine() {
    // A reference cannot express "none", so callers that may run without a machine ask
    // hasMachine() first.
    if (!currentMachine) {
        std::fputs("morv: the platform was used before a machine was set\n", stderr);
        std::abort();
    }
    return *currentMachine;
}

bool hasMachine() {
    return currentMachine != nullptr;
}

}  // namespace platform
