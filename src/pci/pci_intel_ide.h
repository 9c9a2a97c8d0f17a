// Intel's PIIX and ICH south bridges carry an IDE function whose timing registers (40h-43h)
// the passport shows and the transfer-mode setting programs.
#pragma once

#include <cstdint>

// The name of an Intel IDE function by its PCI device id ("PIIX4 - 82371AB"), or nullptr.
const char* intelIdeName(uint16_t deviceId);

// The first Intel IDE function (vendor 8086h, class 01h, subclass 01h) on PCI bus 0, devices 0
// to 31, functions 0 to 6: 1 with its numbers, else 0. Only the legacy channels 1F0h and 170h
// belong to such a function, so any other channel's `basePort` gives 0 at once.
int findIntelIdeFunction(uint16_t basePort, uint8_t& device, uint8_t& function);

// The configuration byte with the high half of the current channel's IDE timing register:
// 41h for the primary channel, 43h for the secondary.
uint8_t intelIdeTimingOffset(uint16_t basePort);
