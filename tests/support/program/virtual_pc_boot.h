// The virtual PC (the built-in machine, or one made from profile text) as the current machine,
// with the channel set the way the program sets it.
#pragma once

#include <memory>
#include <string>

#include "sim/virtual_pc.h"

// Builds and installs the machine; nullptr (with a test failure) for a bad profile.
std::unique_ptr<sim::VirtualPc> bootVirtualPc(const std::string& profileText = "");
// Makes (base, control, device bit) the current channel.
void useChannel(uint16_t base, uint16_t control, uint16_t deviceBit = 0);
