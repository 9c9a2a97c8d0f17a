// The PC the program runs on. The program never sees Linux: it sees ports, the time-stamp
// counter, the BIOS clock, the interrupt controller and vectors, the UARTs, the XMS driver, the
// keyboard poll and the speaker, all reached through the free functions of pc.h, which go to the
// one current Machine. Two machines exist: the virtual PC (src/sim) and the host PC
// (src/platform/host). Both share the models below; they differ in what the ATA channels, PCI
// configuration space and serial lines are, and in how the time-stamp counter is read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bios_clock.h"
#include "platform/clock.h"
#include "platform/cmos_rtc.h"
#include "platform/cpu_regs.h"
#include "platform/kernel_drive.h"
#include "platform/pci.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/port_bus.h"
#include "platform/speaker.h"
#include "platform/uart16550.h"
#include "platform/xms_driver.h"

namespace platform {

// Fixed I/O addresses of the PC's own chips.
namespace ports {
constexpr uint16_t kPicCommand = 0x20, kPicData = 0x21;
constexpr uint16_t kPitChannel0 = 0x40, kPitControl = 0x43;
constexpr uint16_t kCmosIndex = 0x70, kCmosData = 0x71;
constexpr uint16_t kPciAddress = 0xCF8, kPciData = 0xCFC;
constexpr uint16_t kCom1 = 0x3F8, kCom2 = 0x2F8;
}  // namespace ports

class Machine {
  public:
    explicit Machine(std::unique_ptr<Clock> clock);
    virtual ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    virtual const char* name() const = 0;
    // True when the program's commands reach a real drive of this computer, through its ports
    // or through the kernel's driver; false for a simulated PC.
    virtual bool drivesRealHardware() const { return false; }
    // The one drive behind every channel on a machine that reaches it through the kernel
    // (--device); null where the channels are the PC's own ports.
    virtual const KernelDrive* kernelDrive() const { return nullptr; }

    PortBus& bus() { return bus_; }
    Clock& clock() { return *clock_; }
    BiosClock& biosClock() { return biosClock_; }
    Pit& pit() { return pit_; }
    Pic& pic() { return pic_; }
    Speaker& speaker() { return speaker_; }
    XmsDriver& xms() { return xms_; }
    Uart16550& com1() { return com1_; }
    Uart16550& com2() { return com2_; }
    PciMechanism1& pciMechanism() { return pci_; }
    CmosRtc& cmos() { return cmos_; }

    // RDTSC: the full 64-bit time-stamp counter.
    virtual uint64_t readTsc() = 0;
    // True where readTsc is the host processor's own counter (hostReadTsc, host_tsc.h): a caller
    // that reads it on every drive command may then read it itself, without the call through
    // the machine, which an emulated processor pays for twice (the call and its return).
    virtual bool readsHostTsc() const { return false; }
    // True where reading the BIOS tick count costs many times a status read of a drive: the
    // real ports on a host whose time-stamp counter cannot stand in for the clock (TscGate),
    // where every reading is a full clock read, most dearly under an emulated processor. A drive
    // wait then reads the count at ever longer intervals of polls, not on every one.
    virtual bool tickReadsDear() const { return false; }

    // The program is about to use the ATA channel at these ports. An empty result means the
    // ports are routed to the channel; otherwise the message (UTF-8) says why they are not, and
    // accesses to them read as the floating bus.
    virtual std::string openAtaChannel(uint16_t base, uint16_t control) = 0;
    // The same, keeping the channels already open reachable: a job run works on several
    // channels at once. A machine whose channels are all reachable anyway just opens it.
    virtual std::string openAtaChannelAlongside(uint16_t base, uint16_t control) {
        return openAtaChannel(base, control);
    }

    // What the machine has to tell the user (UTF-8) about commands it would not or could not
    // carry to the drive, once; empty when there is nothing. The program shows it when it is
    // idle again.
    virtual std::string takeNotice() { return {}; }

    // Why the line behind the UART at `uartBase` (3F8h, 2F8h) cannot carry bytes, in UTF-8;
    // empty when it can, or when nothing is wired there. A line that opens a device opens it now.
    std::string serialLineProblem(uint16_t uartBase);

    // Software interrupts the program uses: 2Fh (4300h/4310h XMS, 160Ah Windows), 21h (2Ch/2Dh
    // time), 1Ah (00h ticks, 02h real-time clock). Others leave the registers as they were.
    virtual void int86(int number, CpuRegs& regs);
    // A far call to a driver entry point that int86 returned (the XMS driver's).
    virtual void farCall(uint16_t segment, uint16_t offset, CpuRegs& regs);

  private:
    std::unique_ptr<Clock> clock_;
    PortBus bus_;
    BiosClock biosClock_;
    Pit pit_;
    Pic pic_;
    Speaker speaker_;
    XmsDriver xms_;
    Uart16550 com1_;
    Uart16550 com2_;
    PciMechanism1 pci_;
    CmosRtc cmos_;
};

// The machine the free functions of pc.h talk to. Set once by main or by a test fixture.
void setMachine(Machine* machine);
Machine& machine();
bool hasMachine();

}  // namespace platform
