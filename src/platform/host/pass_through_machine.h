// The host PC with its drive behind SG_IO (--device=/dev/sdX or /dev/sgN): SATA drives on
// AHCI controllers and behind USB bridges, which have no task-file ports to reach. Whatever
// channel the program opens, its ports lead to the one drive, as its master, through a
// PassThroughChannel. No port reaches the hardware; PCI configuration space is read from sysfs
// and never written (the controller belongs to the kernel's driver); the timer, interrupt
// controller and CMOS clock are the shared models; the UARTs are termios lines as with --direct.
#pragma once

#include <memory>
#include <string>

#include "platform/host/ata_pass_through.h"
#include "platform/host/drive_lock.h"
#include "platform/host/host_machine.h"
#include "platform/host/pass_through_channel.h"
#include "platform/host/sysfs_pci_source.h"
#include "platform/host/termios_line.h"
#include "platform/machine.h"

namespace platform {

class PassThroughMachine final : public Machine {
  public:
    // The machine on the device at `devicePath`, or nullptr with the reason (UTF-8) in `error`.
    static std::unique_ptr<PassThroughMachine> create(const std::string& devicePath,
                                                      const HostOptions& options,
                                                      std::string* error);

    // Over the given transport: SG_IO from create(), a stand-in in tests. `drive` is what sysfs
    // says of the node behind it. `devicePath` is the node the transport opened: the disk's
    // block node (for a SCSI generic node, the block node of the same disk beside it) is locked
    // when a channel is opened, and the disk's partitions and holders guard the writing
    // commands. Without it, neither.
    PassThroughMachine(const HostOptions& options, std::unique_ptr<PassThroughTransport> transport,
                       KernelDrive drive = {}, const std::string& devicePath = {});
    ~PassThroughMachine() override;

    const char* name() const override { return "pass-through"; }
    // The commands reach a real disk, through the kernel instead of the ports.
    bool drivesRealHardware() const override { return true; }
    const KernelDrive* kernelDrive() const override { return &drive_; }
    uint64_t readTsc() override;
    bool readsHostTsc() const override { return true; }
    // Refused while another process holds the disk's lock (DriveLock::forDevice), which this
    // machine then keeps until it goes.
    std::string openAtaChannel(uint16_t base, uint16_t control) override;
    std::string takeNotice() override { return channel_.takeNotice(); }

  private:
    // Reads of the kernel's view; writes dropped.
    class ReadOnlyPci final : public PciConfigSource {
      public:
        explicit ReadOnlyPci(const std::string& root) : sysfs_(root) {}
        uint32_t readDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) override {
            return sysfs_.readDword(bus, device, function, reg);
        }
        void write(uint8_t, uint8_t, uint8_t, uint8_t, uint32_t, unsigned) override {}

      private:
        SysfsPciSource sysfs_;
    };

    void detachChannel();

    HostOptions options_;
    KernelDrive drive_;
    std::string lockNode_;  // empty: nothing to lock
    DriveLock lock_;
    std::unique_ptr<PassThroughTransport> transport_;
    PassThroughChannel channel_;
    uint16_t base_ = 0, control_ = 0;
    bool attached_ = false;
    ReadOnlyPci pciSource_;
    HostHookups hookups_;  // after pciSource_: unhooked before it goes
};

}  // namespace platform
