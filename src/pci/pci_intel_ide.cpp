/*
 * Finds the first Intel IDE function on PCI bus 0, and answers two lookups: the name for a device
 * id and the timing byte for a channel.
 */
#include "pci/pci_intel_ide.h"

#include "pci/pci_config.h"

namespace {

struct IntelIde {
    uint16_t deviceId;
    const char* name;
};

constexpr IntelIde kIntelIde[] = {
    {0x1230, "PIIX - 82371FB"},  {0x1239, "PIIX - 82371FB"},    {0x2411, "ICH - 82801AA"},
    {0x2421, "ICH0 - 82801AB"},  {0x244A, "ICH2 - 82801BA"},    {0x244B, "ICH2 - 82801BA"},
    {0x248A, "ICH3 - 82801CA"},  {0x248B, "ICH3 - 82801CA"},    {0x24CA, "ICH4 - 82801DB"},
    {0x24CB, "ICH4 - 82801DB"},  {0x24DB, "ICH5 - 82801EB/ER"}, {0x7010, "PIIX3 - 82371SB"},
    {0x7111, "PIIX4 - 82371AB"},
};

}  // namespace

const char* intelIdeName(uint16_t deviceId) {
    for (const IntelIde& entry : kIntelIde) {
        if (entry.deviceId == deviceId) return entry.name;
    }
    return nullptr;
}

int findIntelIdeFunction(uint16_t basePort, uint8_t& device, uint8_t& function) {
    if (basePort != 0x1F0 && basePort != 0x170) return 0;
    for (uint8_t dev = 0; dev < 32; ++dev) {
        for (uint8_t fn = 0; fn < 7; ++fn) {
            // The vendor is tested first, so a function of another vendor costs one configuration
            // read. device and function are written only on a full match and keep the caller's
            // values when 0 is returned.
            if (pciReadWord(0, dev, fn, pci_reg::kVendorId) == kPciVendorIntel &&
                pciReadByte(0, dev, fn, pci_reg::kBaseClass) == kPciClassMassStorage &&
                pciReadByte(0, dev, fn, pci_reg::kSubclass) == kPciSubclassIde) {
                device = dev;
                function = fn;
                return 1;
            }
        }
    }
    return 0;
}

uint8_t intelIdeTimingOffset(uint16_t basePort) {
    // Any base other than 1F0h gives 43h, so the result fits only the two bases
    // findIntelIdeFunction accepts.
    return basePort == 0x1F0 ? 0x41 : 0x43;
}
