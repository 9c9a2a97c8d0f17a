#include "app/machine_choice.h"

#include "platform/host/host_machine.h"
#include "platform/host/pass_through_machine.h"
#include "sim/virtual_pc.h"

namespace {

platform::HostOptions hostOptions(const CommandLine& line) {
    platform::HostOptions options;
    if (!line.com1Device.empty()) options.com1Device = line.com1Device;
    if (!line.com2Device.empty()) options.com2Device = line.com2Device;
    return options;
}

}  // namespace

std::unique_ptr<platform::Machine> makeDeviceMachine(const CommandLine& line,
                                                     const std::string& devicePath,
                                                     std::string* error) {
    return platform::PassThroughMachine::create(devicePath, hostOptions(line), error);
}

std::unique_ptr<platform::Machine> makeMachine(const CommandLine& line, std::string* error) {
    if (line.machine == MachineChoice::kVirtualPc)
        return sim::makeVirtualPc(line.simProfile, error);
    const platform::HostOptions options = hostOptions(line);
    if (line.machine == MachineChoice::kPassThrough)
        return platform::PassThroughMachine::create(line.devicePath, options, error);
    return platform::HostMachine::create(options, error);
}
