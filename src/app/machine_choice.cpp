/*
 * Creates the machine that the parsed command line asks for: virtual, pass-through or host.
 */
#include "app/machine_choice.h"

#include "platform/host/host_machine.h"
#include "platform/host/pass_through_machine.h"
#include "sim/virtual_pc.h"

std::unique_ptr<platform::Machine> makeMachine(const CommandLine& line, std::string* error) {
    if (line.machine == MachineChoice::kVirtualPc)
        return sim::makeVirtualPc(line.simProfile, error);
    platform::HostOptions options;
    // An empty value means the option was not given, and HostOptions keeps its own default.
    if (!line.com1Device.empty()) options.com1Device = line.com1Device;
    if (!line.com2Device.empty()) options.com2Device = line.com2Device;
    if (line.machine == MachineChoice::kPassThrough)
        return platform::PassThroughMachine::create(line.devicePath, options, error);
    return platform::HostMachine::create(options, error);
}
