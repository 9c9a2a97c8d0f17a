// The virtual PC that targets needing the program's machine run on: booted once per process
// from the built-in profile, its clock a million times faster than the host's so that drive
// commands and the program's waits take no host time, with the program's settings and channel
// (the primary master) as after start-up.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "ata/drive_handle.h"
#include "platform/machine.h"
#include "services/config.h"
#include "sim/virtual_pc.h"
#include "xms/xms_block.h"

inline sim::VirtualPc& fuzzMachine() {
    static const std::unique_ptr<sim::VirtualPc> pc = [] {
        std::string error;
        std::unique_ptr<sim::VirtualPc> made = sim::makeVirtualPc("", &error);
        if (!made) std::abort();
        made->setTimeScale(1e6);
        return made;
    }();
    platform::setMachine(pc.get());
    static const bool programReady = [] {
        xmsInitRegistry();
        configRecord = defaultConfigRecord();
        currentDrive().ports() = Channel::at(0x1F0, 0x3F6);
        return true;
    }();
    (void)programReady;
    return *pc;
}
