// The search for ATA channels on PCI mass-storage controllers: every I/O base address register
// of an enabled mass-storage function becomes a channel, with the register after it as the
// control block.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct ControllerEntry {
    uint16_t vendorId;
    uint16_t deviceId;
    uint16_t revision;
    uint16_t subclass;
    uint16_t basePort;  // the I/O register's base
    uint16_t altPort;   // device control / alternate status: offset 2 of the next register
};

// Room for 20 channels; a search that finds more keeps the first 20 and stops.
constexpr int kControllerTableSize = 20;

struct ControllerTable {
    ControllerEntry entry[kControllerTableSize] = {};
    int count = 0;
};

// Refilled from the start by every search; lives for the whole run.
extern ControllerTable controllerTable;

// Scans buses 0 to 15, devices 0 to 31, functions 0 to 6 into `table` (emptied first) and
// calls `found` after each new entry with the new count. Returns the count.
int scanControllers(ControllerTable& table, const std::function<void(int count)>& found);

// One line of the search list: vendor, device id, revision, type, base and alternate port.
std::string controllerLineText(const ControllerEntry& entry);
