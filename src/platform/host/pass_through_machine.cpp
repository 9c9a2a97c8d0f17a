#include "platform/host/pass_through_machine.h"

#include <cstdio>

#include "platform/host/host_tsc.h"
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
    return std::make_unique<PassThroughMachine>(options, std::move(transport),
                                                kernelDriveOf(devicePath, options.sysfsRoot));
}

PassThroughMachine::PassThroughMachine(const HostOptions& options,
                                       std::unique_ptr<PassThroughTransport> transport,
                                       KernelDrive drive)
    : Machine(std::make_unique<ScaledClock>(1.0)),
      drive_(std::move(drive)),
      transport_(std::move(transport)),
      channel_(*transport_),
      pciSource_(options.pciSysfsRoot),
      hookups_(*this, pciSource_, options.com1Device, options.com2Device) {}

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
    detachChannel();
    char ports[32];
    std::snprintf(ports, sizeof ports, "%04Xh/%04Xh", base, control);
    if (base + 7u > 0xFFFFu) return std::string("Порты канала ") + ports + " выходят за 0FFFFh";
    for (uint32_t port = base; port <= base + 7u; ++port) {
        if (bus().decoded(static_cast<uint16_t>(port)) || bus().decoded(control)) {
            return std::string("Порты канала ") + ports +
                   " заняты таймером, контроллером прерываний, часами, PCI или COM-портом";
        }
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
