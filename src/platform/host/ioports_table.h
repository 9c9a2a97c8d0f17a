// The kernel's table of I/O port claims (/proc/ioports): one line per claimed range,
// "  01f0-01f7 : ata_piix", indented two blanks per level below the range it lies in. Bus
// windows ("PCI Bus 0000:00") and the ranges of PCI devices ("0000:00:1f.1") only say where
// ports are; any other name is a driver or a kernel service that uses them, and the host PC
// leaves those ports alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct IoportsEntry {
    uint32_t first = 0;
    uint32_t last = 0;
    std::string name;
    int depth = 0;    // indentation level
    int parent = -1;  // index of the enclosing entry, -1 at the top
};

class IoportsTable {
  public:
    static IoportsTable parse(const std::string& text);
    // Reads and parses the file; false with the reason in `error` when it cannot be read.
    static bool load(const std::string& path, IoportsTable& table, std::string* error);

    const std::vector<IoportsEntry>& entries() const { return entries_; }

    // The entries that own ports in [first, last]: every overlapping entry that is neither a
    // bus window nor a PCI device's range.
    std::vector<IoportsEntry> ownersOf(uint32_t first, uint32_t last) const;
    // The PCI address ("0000:00:1f.1") of the device whose range encloses the entry, or "".
    std::string pciDeviceOf(const IoportsEntry& entry) const;
    // True when the table lists ranges but every address reads 0, as the kernel shows it to a
    // process without CAP_SYS_ADMIN: nothing can be concluded from it.
    bool addressesHidden() const;
    // True when the file gave no range at all (some containers show an empty /proc/ioports):
    // that says nothing about who owns a port, so no port counts as free.
    bool listsNothing() const { return entries_.empty(); }

    static bool isPciAddress(const std::string& name);
    static bool isBusWindow(const std::string& name);

  private:
    std::vector<IoportsEntry> entries_;
};

}  // namespace platform
