// Intel's PIIX and ICH south bridges carry an IDE function whose timing registers (40h-43h)
// the passport shows and the transfer-mode setting programs.
#pragma once

#include <cstdint>

// The name of an Intel IDE function by its PCI device id ("PIIX4 - 82371AB"), or nullptr.
const char* intelIdeName(uint16_t deviceId);
