// /proc/ioports as the kernel (or a hostile bind mount) may give it. The table's structure is
// checked entry by entry, and ownersOf against a brute force: an entry owns a queried range
// when some port of the range lies in the entry's, and it is neither a bus window nor a PCI
// device's range. Queries are small ranges around every entry's ends, so each is checked port
// by port.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "memory_file.h"
#include "platform/host/ioports_table.h"

namespace {

bool hexDigits(const std::string& s, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// "dddd:bb:dd.f", every d and b a hexadecimal digit, f a decimal one.
bool referencePciAddress(const std::string& name) {
    return name.size() == 12 && hexDigits(name, 0, 4) && name[4] == ':' && hexDigits(name, 5, 2) &&
           name[7] == ':' && hexDigits(name, 8, 2) && name[10] == '.' && name[11] >= '0' &&
           name[11] <= '9';
}

bool referenceOwner(const platform::IoportsEntry& e) {
    return e.name.compare(0, 8, "PCI Bus ") != 0 && !referencePciAddress(e.name);
}

bool holds(const platform::IoportsEntry& e, uint64_t port) {
    return e.first <= port && port <= e.last;
}

void checkOwners(const platform::IoportsTable& table, uint32_t first, uint32_t last) {
    std::vector<const platform::IoportsEntry*> expected;
    for (const platform::IoportsEntry& e : table.entries()) {
        bool overlaps = false;
        for (uint64_t port = first; port <= last && !overlaps; ++port) overlaps = holds(e, port);
        if (overlaps && referenceOwner(e)) expected.push_back(&e);
    }
    const std::vector<platform::IoportsEntry> owners = table.ownersOf(first, last);
    if (owners.size() != expected.size()) std::abort();
    for (size_t i = 0; i < owners.size(); ++i) {
        if (owners[i].first != expected[i]->first || owners[i].last != expected[i]->last ||
            owners[i].name != expected[i]->name)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFile file(data, size);
    platform::IoportsTable table;
    std::string error;
    if (!platform::IoportsTable::load(file.path(), table, &error)) std::abort();
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto& entries = table.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const platform::IoportsEntry& e = entries[i];
        if (e.first > e.last) std::abort();  // a range is a range whichever way it was written
        if (e.parent >= static_cast<int>(i) || e.parent < -1) std::abort();
        if ((e.parent == -1) != (e.depth == 0)) std::abort();
        // The parent is the latest entry one level up.
        if (e.parent >= 0) {
            if (entries[e.parent].depth != e.depth - 1) std::abort();
            for (size_t k = static_cast<size_t>(e.parent) + 1; k < i; ++k)
                if (entries[k].depth < e.depth) std::abort();
        }
        // A name is what follows " : " on a line of the file, without trailing blanks.
        if (!e.name.empty() && text.find(" : " + e.name) == std::string::npos) std::abort();
        if (!e.name.empty() && std::isspace(static_cast<unsigned char>(e.name.back())))
            std::abort();
        // The device enclosing an entry is its nearest ancestor named by a PCI address.
        std::string device;
        for (int p = e.parent; p >= 0 && device.empty(); p = entries[p].parent)
            if (referencePciAddress(entries[p].name)) device = entries[p].name;
        if (table.pciDeviceOf(e) != device) std::abort();
    }

    bool allZero = !entries.empty();
    for (const platform::IoportsEntry& e : entries)
        allZero = allZero && e.first == 0 && e.last == 0;
    if (table.addressesHidden() != allZero) std::abort();

    for (uint32_t first : {0x0u, 0x170u, 0x1F0u, 0x3F6u, 0xFFF8u, 0xFFFFFFF8u})
        checkOwners(table, first, first + 7);
    // Ranges that start or end one port either side of each entry's ends.
    const size_t checked = entries.size() < 64 ? entries.size() : 64;
    for (size_t i = 0; i < checked; ++i) {
        for (uint32_t end : {entries[i].first, entries[i].last}) {
            const uint32_t below = end > 0 ? end - 1 : 0;
            const uint32_t above = end < UINT32_MAX ? end + 1 : end;
            checkOwners(table, below, below);
            checkOwners(table, end, end);
            checkOwners(table, above, above);
            checkOwners(table, below, above);
        }
    }
    table.ownersOf(0, 0xFFFFFFFFu);
    return 0;
}
