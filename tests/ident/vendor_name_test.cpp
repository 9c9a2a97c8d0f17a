#include <gtest/gtest.h>

#include "pci/pci_vendors.h"

namespace {

TEST(PciVendorTable, AscendsAndEndsWithAnEmptyRecord) {
    for (int i = 1; i < kPciVendorCount; ++i) {
        EXPECT_LT(PciVendorTable[i - 1].id, PciVendorTable[i].id) << "record " << i;
    }
    // The closing record sits at index kPciVendorCount, outside the count; its id 0 would break
    // the ascending order checked above.
    EXPECT_EQ(PciVendorTable[kPciVendorCount].id, 0);
    EXPECT_STREQ(PciVendorTable[kPciVendorCount].name, "");
}

TEST(VendorName, NamesListedVendorsAndPrintsOthersAsHex) {
    struct Case {
        uint16_t id;
        const char* name;
    };
    const Case cases[] = {
        {0x8086, "Intel Corp."},
        {0x0E11, "Compaq"},          // first record
        {0xACE1, "ACE Lab"},         // last record
        {0x1005, "Avance Logics "},  // stored with its trailing blank
        {0x4B10, "Buslogic Inc. (??"},
        {0x1095, "SiliconImage Inc"},
        {0x1234, "1234"},
        {0xABCD, "abcd"},  // lower-case hex
        {0x0000, "0000"},
        {0xFFFF, "ffff"},
    };
    for (const Case& c : cases) EXPECT_EQ(vendorName(c.id), c.name) << std::hex << c.id;
}

}  // namespace
