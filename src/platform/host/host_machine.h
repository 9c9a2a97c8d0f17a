// The real PC (--direct): root on x86 Linux. Only the ATA channel in use reaches the hardware,
// and only after /proc/ioports shows that no kernel driver owns its ports. PCI configuration
// space comes from sysfs; the timer, interrupt controller and CMOS clock are the shared models
// and the real chips are never touched; the UARTs are the 16550 model with a termios device
// on the line. Every other port reads as the floating bus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/channel_window.h"
#include "platform/host/drive_lock.h"
#include "platform/host/host_hookups.h"
#include "platform/host/port_hardware.h"
#include "platform/host/sysfs_pci_source.h"
#include "platform/host/termios_line.h"
#include "platform/machine.h"

namespace platform {

struct HostOptions {
    std::string com1Device = "/dev/ttyS0";
    std::string com2Device = "/dev/ttyS1";
    std::string ioportsPath = "/proc/ioports";
    std::string pciSysfsRoot = "/sys/bus/pci/devices";
    std::string sysfsRoot = "/sys";     // where --device looks up its disk's controller
    std::string lockDir = "/run/lock";  // the channels' lock files (--direct)
    std::string procRoot = "/proc";     // where the holder of a disk's lock is looked up
    std::string mountinfoPath = "/proc/self/mountinfo";  // what --device's disk has mounted
    std::string swapsPath = "/proc/swaps";               // and swaps to
};

class HostMachine final : public Machine {
  public:
    // The host PC, or nullptr with the reason (UTF-8) in `error` when this process cannot drive
    // it: not root, not x86, or the kernel refuses port access. Nothing is touched then.
    static std::unique_ptr<HostMachine> create(const HostOptions& options, std::string* error);

    // With the given port hardware: the real ports from create(), a stand-in in tests.
    HostMachine(const HostOptions& options, std::unique_ptr<PortHardware> hardware);
    ~HostMachine() override;

    const char* name() const override { return "host"; }
    bool drivesRealHardware() const override { return true; }
    uint64_t readTsc() override;
    bool readsHostTsc() const override { return true; }
    bool tickReadsDear() const override;
    // Call it from the thread that will drive the channel: port access is granted per thread.
    // The channel's lock (DriveLock::forChannel) is held until another channel is opened or the
    // machine goes; a channel another process holds is refused with its pid.
    std::string openAtaChannel(uint16_t base, uint16_t control) override;
    // Opens one more channel and keeps the others (each with its own lock); one already open
    // stays as it is.
    std::string openAtaChannelAlongside(uint16_t base, uint16_t control) override;

    TermiosLine& com1Line() { return hookups_.com1Line(); }
    TermiosLine& com2Line() { return hookups_.com2Line(); }

  private:
    // A channel routed to the hardware, with the lock that keeps other programs off it.
    struct OpenChannel {
        explicit OpenChannel(PortHardware& hardware) : window(hardware) {}
        uint16_t base = 0;
        ChannelWindow window;
        DriveLock lock;
    };

    std::string openOneChannel(uint16_t base, uint16_t control);
    void closeChannel(OpenChannel& open);
    void closeChannels();
    std::string modelledPortMessage(const std::vector<PortRange>& ranges);
    std::string ownerMessage(uint16_t base, uint16_t control,
                             const std::vector<PortRange>& ranges) const;

    HostOptions options_;
    std::unique_ptr<PortHardware> hardware_;
    std::vector<std::unique_ptr<OpenChannel>> channels_;  // the ports routed to the hardware now
    SysfsPciSource pciSource_;
    HostHookups hookups_;  // after pciSource_: unhooked before it goes
};

}  // namespace platform
