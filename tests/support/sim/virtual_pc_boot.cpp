#include "support/sim/virtual_pc_boot.h"

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "sim/profile.h"

std::unique_ptr<sim::VirtualPc> bootVirtualPc(const std::string& profileText) {
    std::string error;
    std::unique_ptr<sim::VirtualPc> pc;
    if (profileText.empty()) {
        pc = sim::makeVirtualPc("", &error);
    } else {
        sim::Profile profile;
        if (sim::parseProfile(profileText, &profile, &error))
            pc = sim::VirtualPc::create(profile, &error);
    }
    EXPECT_TRUE(pc) << error;
    if (pc) platform::setMachine(pc.get());
    return pc;
}
