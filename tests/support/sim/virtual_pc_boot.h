// The virtual PC (the built-in machine, or one made from profile text) as the current machine:
// the one boot of every test that drives the simulated PC, from the simulator's own tests up to
// the application's.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "sim/virtual_pc.h"

// Builds and installs the machine; nullptr (with a test failure) for a bad profile. An empty
// text is the built-in machine.
std::unique_ptr<sim::VirtualPc> bootVirtualPc(const std::string& profileText = "");
// The same machine on a clock of the test's (support/manual_clock.h), which it keeps.
std::unique_ptr<sim::VirtualPc> bootVirtualPc(const std::string& profileText,
                                              std::unique_ptr<platform::Clock> clock);
