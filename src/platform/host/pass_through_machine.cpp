/*
 * Builds a machine whose drive is reached through a kernel device node, and leads the program's
 * channel ports to it. create() opens the node and gives the transport to the constructor, which
 * settles the node to lock and hands the channel a guard that looks for users of the disk. The
 * lock waits for the first openAtaChannel() that passes the port checks. From then on port
 * accesses go over the bus to the channel, until another is opened or the machine is destroyed.
 */
#include "platform/host/pass_through_machine.h"

#include <cstdio>
#include <filesystem>

#include "platform/host/disk_use.h"
#include "platform/host_tsc.h"
#include "platform/host/sgio_transport.h"
#include "platform/host/sysfs_drive.h"

namespace platform {

std::unique_ptr<PassThroughMachine> PassThroughMachine::create(const std::string& devicePath,
                                                               const HostOptions& options,
                                                               std::string* error) {
    std::string why;
    std::unique_ptr<SgioTransport> transport = SgioTransport::open(devicePath, &why);
    if (!transport) {
        if (error) *error = why + ". Ничего не тронуто.";
        return nullptr;
    }
    return std::make_unique<PassThroughMachine>(
        options, std::move(transport), kernelDriveOf(devicePath, options.sysfsRoot), devicePath);
}

PassThroughMachine::PassThroughMachine(const HostOptions& options,
                                       std::unique_ptr<PassThroughTransport> transport,
                                       KernelDrive drive, const std::string& devicePath)
    : Machine(std::make_unique<ScaledClock>(1.0)),
      options_(options),
      drive_(std::move(drive)),
      transport_(std::move(transport)),
      channel_(*transport_),
      pciSource_(options.pciSysfsRoot),
      hookups_(*this, pciSource_, options.com1Device, options.com2Device) {
    if (devicePath.empty()) return;
    lockNode_ = devicePath;
    const std::string disk = blockDiskOf(devicePath, options.sysfsRoot);
    if (disk.empty()) return;
    // udev and the partitioning tools lock the block node; a SCSI generic node of the same disk
    // is another file, and a lock on it would keep none of them out.
    std::error_code error;
    // For /dev/sg2 on disk sdb this gives /dev/sdb. If there is no such node, the lock stays on
    // the path that was given.
    const std::string blockNode = (std::filesystem::path(devicePath).parent_path() / disk).string();
    if (std::filesystem::exists(blockNode, error)) lockNode_ = blockNode;
    // The lambda keeps its own copies of the strings and looks afresh at each call, so a partition
    // mounted after the machine was built still counts.
    channel_.setWriteGuard(
        [disk, sysfsRoot = options.sysfsRoot, mountinfo = options.mountinfoPath] {
            return diskInUse(disk, sysfsRoot, mountinfo);
        });
}

PassThroughMachine::~PassThroughMachine() {
    detachChannel();
}

uint64_t PassThroughMachine::readTsc() {
    return hostReadTsc();
}

void PassThroughMachine::detachChannel() {
    if (!attached_) return;
    bus().detach(base_, 8);
    bus().detach(control_, 1);
    attached_ = false;
}

std::string PassThroughMachine::openAtaChannel(uint16_t base, uint16_t control) {
    // This comes before the port test, or reopening the same channel would find its own ports
    // taken. A refusal below therefore leaves no channel attached.
    detachChannel();
    char ports[32];
    std::snprintf(ports, sizeof ports, "%04Xh/%04Xh", base, control);
    if (base + 7u > 0xFFFFu) return std::string("Порты канала ") + ports + " выходят за 0FFFFh";
    // The counter is wider than a port: with base FFF8h the last port is FFFFh, and a 16-bit
    // counter would wrap to 0 and never leave the loop.
    for (uint32_t port = base; port <= base + 7u; ++port) {
        if (bus().decoded(static_cast<uint16_t>(port)) || bus().decoded(control)) {
            return std::string("Порты канала ") + ports +
                   " заняты таймером, контроллером прерываний, часами, PCI или COM-портом";
        }
    }
    if (!lockNode_.empty() && !lock_.held()) {
        std::string busy;
        lock_ = DriveLock::forDevice(lockNode_, &busy, options_.procRoot);
        if (!lock_.held()) return busy;
    }
    base_ = base;
    control_ = control;
    channel_.setPorts(base, control);
    bus().attach(base, 8, &channel_);
    bus().attach(control, 1, &channel_);
    attached_ = true;
    return "";
}

}  // namespace platform
