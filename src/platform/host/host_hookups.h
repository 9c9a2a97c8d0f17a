// What both real-machine platforms hang on the shared models: a termios device behind each
// UART and a PCI configuration source behind mechanism #1, for as long as the machine lives.
#pragma once

#include <string>

#include "platform/host/termios_line.h"
#include "platform/machine.h"

namespace platform {

class HostHookups {
  public:
    HostHookups(Machine& machine, PciConfigSource& pci, const std::string& com1Device,
                const std::string& com2Device);
    // Interrupts are held back first: no receive handler may run on a line that is going.
    ~HostHookups();
    HostHookups(const HostHookups&) = delete;
    HostHookups& operator=(const HostHookups&) = delete;

    TermiosLine& com1Line() { return com1Line_; }
    TermiosLine& com2Line() { return com2Line_; }

  private:
    Machine& machine_;
    TermiosLine com1Line_;
    TermiosLine com2Line_;
};

}  // namespace platform
