/*
 * Walks PCI buses, devices and functions and turns the I/O base address registers of mass-storage
 * functions into channel entries. scanControllers filters the functions and reads their ids;
 * addFunctionChannels copies those ids into an entry for each channel and adds the ports. The
 * table's count is raised before the callback runs, so the callback can already display the new
 * entry. controllerLineText formats an entry as a list row.
 */
#include "pci/pci_controller_scan.h"

#include <cstdio>

#include "pci/pci_config.h"
#include "pci/pci_vendors.h"

ControllerTable controllerTable;

namespace {

constexpr int kBuses = 16, kDevices = 32, kFunctions = 7;  // function 7 is never examined
constexpr int kEntriesPerFunction = 2;                     // a primary and a secondary channel
constexpr uint16_t kIoSpaceEnable = 0x0001;

uint32_t readBar(uint8_t bus, uint8_t dev, uint8_t fn, uint8_t offset) {
    return pciReadWord(bus, dev, fn, offset) |
           uint32_t{pciReadWord(bus, dev, fn, static_cast<uint8_t>(offset + 2))} << 16;
}

// A native-mode channel's control block is a 4-byte I/O range whose device control /
// alternate status register sits at offset 2; an empty register stays 0 (no port).
uint16_t alternatePort(uint32_t nextBar) {
    // Drops the two low bits, which are not part of the address: 0375h becomes 0374h, and the port
    // returned is 0376h.
    const uint16_t base = nextBar & 0xFFFC;
    return base != 0 ? static_cast<uint16_t>(base + 2) : 0;
}

// Adds the channels of one mass-storage function. False when the table is full.
bool addFunctionChannels(ControllerTable& table, uint8_t bus, uint8_t dev, uint8_t fn,
                         const ControllerEntry& ids, const std::function<void(int)>& found) {
    int added = 0;
    for (int offset = pci_reg::kFirstBar; offset <= pci_reg::kLastBar; offset += 4) {
        const uint32_t bar = readBar(bus, dev, fn, static_cast<uint8_t>(offset));
        if (bar == 0 || bar == 0x0000FFFF || (bar & 1) == 0) continue;  // empty or memory
        // Reached only when a further channel has been found, so a table filled to exactly 20
        // entries does not by itself end the scan.
        if (table.count == kControllerTableSize) return false;
        ControllerEntry entry = ids;
        entry.basePort = bar & 0xFFFC;
        entry.altPort = alternatePort(pciReadWord(bus, dev, fn, static_cast<uint8_t>(offset + 4)));
        table.entry[table.count++] = entry;
        if (found) found(table.count);
        if (++added == kEntriesPerFunction) break;
        // Together with the loop's own step this moves on by 8: a channel at 10h takes 14h as its
        // control block, and the search resumes at 18h.
        offset += 4;  // the next register was taken as the control block
    }
    return true;
}

}  // namespace

int scanControllers(ControllerTable& table, const std::function<void(int count)>& found) {
    table.count = 0;
    for (int bus = 0; bus < kBuses; ++bus) {
        for (int dev = 0; dev < kDevices; ++dev) {
            // A single-function device may answer on every function number with the same ids.
            uint16_t lastVendor = 0, lastDevice = 0;
            for (int fn = 0; fn < kFunctions; ++fn) {
                const uint8_t b = uint8_t(bus), d = uint8_t(dev), f = uint8_t(fn);
                const uint16_t vendor = pciReadWord(b, d, f, pci_reg::kVendorId);
                const uint16_t device = pciReadWord(b, d, f, pci_reg::kDeviceId);
                const uint16_t command = pciReadWord(b, d, f, pci_reg::kCommand);
                if (vendor == kPciNoVendor) continue;
                if (vendor == lastVendor && device == lastDevice) continue;
                if ((command & kIoSpaceEnable) == 0) continue;
                // Recorded only after the I/O enable test, so a disabled function does not hide a
                // later one with the same ids.
                lastVendor = vendor;
                lastDevice = device;
                ControllerEntry ids{};
                ids.vendorId = vendor;
                ids.deviceId = device;
                ids.revision = pciReadByte(b, d, f, pci_reg::kRevision);
                ids.subclass = pciReadByte(b, d, f, pci_reg::kSubclass);
                if (pciReadByte(b, d, f, pci_reg::kBaseClass) != kPciClassMassStorage) continue;
                // A full table leaves all three loops at once.
                if (!addFunctionChannels(table, b, d, f, ids, found)) return table.count;
            }
        }
    }
    return table.count;
}

std::string controllerLineText(const ControllerEntry& entry) {
    char type[8];
    switch (entry.subclass) {
        case 0x01:
            std::snprintf(type, sizeof type, "IDE");
            break;
        case 0x04:
            std::snprintf(type, sizeof type, "RAID");
            break;
        case 0x80:
            std::snprintf(type, sizeof type, "SCSI");
            break;
        default:
            // Four characters wide, like RAID, so the columns stay aligned: subclass 05h gives 05
            // with a space on each side.
            std::snprintf(type, sizeof type, " %02x ", entry.subclass & 0xFF);
            break;
    }
    char line[96];
    // The vendor field pads a short name but does not cut a long one; snprintf holds the whole
    // line to 95 characters.
    std::snprintf(line, sizeof line, "%-20s %04x    %02x   %-4s   %4x   %4x",
                  vendorName(entry.vendorId).c_str(), entry.deviceId, entry.revision, type,
                  entry.basePort, entry.altPort);
    return line;
}
