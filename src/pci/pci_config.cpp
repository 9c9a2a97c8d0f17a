/*
 * Reaches PCI configuration registers one dword at a time through an address port and a data port.
 * The word and byte calls are built on the dword calls, which select the address themselves.
 */
#include "pci/pci_config.h"

#include "platform/machine.h"
#include "platform/pc.h"

void pciSelect(uint8_t bus, uint8_t device, uint8_t function, uint8_t dwordIndex) {
    // The masks keep an oversized device, function or index out of the neighbouring field. Bus 0,
    // device 31, function 1, dword 10h give 8000F940h.
    const uint32_t address = 0x80000000u | uint32_t{bus} << 16 | uint32_t(device & 0x1F) << 11 |
                             uint32_t(function & 0x07) << 8 | uint32_t(dwordIndex & 0x3F) << 2;
    outportd(platform::ports::kPciAddress, address);
}

uint32_t pciReadDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset) {
    pciSelect(bus, device, function, offset >> 2);
    return inportd(platform::ports::kPciData);
}

uint16_t pciReadWord(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset) {
    const uint32_t dword = pciReadDword(bus, device, function, offset);
    return static_cast<uint16_t>((offset & 2) ? dword >> 16 : dword);
}

uint8_t pciReadByte(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset) {
    const uint32_t dword = pciReadDword(bus, device, function, offset);
    return static_cast<uint8_t>(dword >> (8 * (offset & 3)));
}

void pciWriteDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset, uint32_t value) {
    pciSelect(bus, device, function, offset >> 2);
    outportd(platform::ports::kPciData, value);
}

void pciWriteByte(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset, uint8_t value) {
    // Offset 41h gives shift 8, so bits 8-15 of dword 40h are replaced and the other three bytes
    // go back as read.
    const unsigned shift = 8 * (offset & 3);
    uint32_t dword = pciReadDword(bus, device, function, offset);
    dword = (dword & ~(0xFFu << shift)) | uint32_t{value} << shift;
    pciWriteDword(bus, device, function, offset, dword);
}
