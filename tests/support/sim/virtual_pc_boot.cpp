/*
 * Turns profile text into a virtual PC and installs it as the current machine.
 */
#include "support/sim/virtual_pc_boot.h"

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "sim/profile.h"

std::unique_ptr<sim::VirtualPc> bootVirtualPc(const std::string& profileText) {
    return bootVirtualPc(profileText, nullptr);
}

std::unique_ptr<sim::VirtualPc> bootVirtualPc(const std::string& profileText,
                                              std::unique_ptr<platform::Clock> clock) {
    std::string error;
    std::unique_ptr<sim::VirtualPc> pc;
    sim::Profile profile;
    bool parsed = true;
    if (profileText.empty())
        profile = sim::defaultProfile();
    else
        parsed = sim::parseProfile(profileText, &profile, &error);
    if (parsed) pc = sim::VirtualPc::create(profile, &error, std::move(clock));
    // A failed parse leaves pc null too, so this one check reports both parse and creation errors.
    EXPECT_TRUE(pc) << error;
    // Only a bare pointer is installed; the caller owns the PC and decides how long it lives.
    if (pc) platform::setMachine(pc.get());
    return pc;
}
