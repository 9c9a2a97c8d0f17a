// Names of PCI vendors that make mass-storage controllers or the chips around them, for the
// controller search list. The table is the program's own, cut to the width the list shows.
#pragma once

#include <cstdint>
#include <string>

struct PciVendor {
    uint16_t id;
    const char* name;
};

// 175 vendors in ascending id order, then a record with id 0 and an empty name that ends it.
constexpr int kPciVendorCount = 175;
extern const PciVendor PciVendorTable[kPciVendorCount + 1];

// The table's name for `id`, or the id as four lower-case hex digits when it is not listed.
std::string vendorName(uint16_t id);
