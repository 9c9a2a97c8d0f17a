// PCI configuration space through mechanism #1: the address goes to port 0CF8h, the dword at
// that address is read or written at 0CFCh, always as 32-bit port transfers. Nothing checks
// that the mechanism exists: without one the reads give what the ports give (FFFFh vendor ids,
// which every search skips). The address write and the data access of one call must not be
// separated by another configuration access; the program is single-threaded.
#pragma once

#include <cstdint>

// Writes 80000000h | bus << 16 | device << 11 | function << 8 | dwordIndex << 2 to 0CF8h.
void pciSelect(uint8_t bus, uint8_t device, uint8_t function, uint8_t dwordIndex);

// `offset` is a byte offset into the 256-byte space; the dword holding it is accessed.
uint32_t pciReadDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset);
uint16_t pciReadWord(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset);
uint8_t pciReadByte(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset);
void pciWriteDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset, uint32_t value);
// Read-modify-write of the dword holding the byte.
void pciWriteByte(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset, uint8_t value);

// Offsets of the configuration header.
namespace pci_reg {
constexpr uint8_t kVendorId = 0x00, kDeviceId = 0x02, kCommand = 0x04, kRevision = 0x08,
                  kSubclass = 0x0A, kBaseClass = 0x0B, kFirstBar = 0x10, kLastBar = 0x24;
}  // namespace pci_reg

constexpr uint8_t kPciClassMassStorage = 0x01;
constexpr uint8_t kPciSubclassIde = 0x01;
constexpr uint16_t kPciVendorIntel = 0x8086;
constexpr uint16_t kPciNoVendor = 0xFFFF;
