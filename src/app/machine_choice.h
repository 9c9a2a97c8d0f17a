// The PC the program runs on, as the command line chose it.
#pragma once

#include <memory>
#include <string>

#include "app/command_line.h"
#include "platform/machine.h"

// The virtual PC (built in, or from --sim=PROFILE) or the host PC (--direct). Null with the
// reason (UTF-8) in `error` when it cannot be had: a bad profile, or not root / not x86.
std::unique_ptr<platform::Machine> makeMachine(const CommandLine& line, std::string* error);

// The host PC with the one drive behind `devicePath` (an unattended run makes one per --device).
std::unique_ptr<platform::Machine> makeDeviceMachine(const CommandLine& line,
                                                     const std::string& devicePath,
                                                     std::string* error);
