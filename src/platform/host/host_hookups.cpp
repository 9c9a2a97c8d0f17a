#include "platform/host/host_hookups.h"

namespace platform {

HostHookups::HostHookups(Machine& machine, PciConfigSource& pci, const std::string& com1Device,
                         const std::string& com2Device)
    : machine_(machine), com1Line_(com1Device), com2Line_(com2Device) {
    machine_.pciMechanism().setSource(&pci);
    machine_.com1().setLine(&com1Line_);
    machine_.com2().setLine(&com2Line_);
}

HostHookups::~HostHookups() {
    machine_.pic().disableInterrupts();
    machine_.com1().setLine(nullptr);
    machine_.com2().setLine(nullptr);
    machine_.pciMechanism().setSource(nullptr);
}

}  // namespace platform
