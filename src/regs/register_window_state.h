// What the register window works on. The state is program-wide: it exists before the window is
// first opened and survives its closing. The values it sends live in registerSendValues (set
// from the settings at start-up and written back by every save of them).
#pragma once

#include <cstdint>

struct RegisterWindowState {
    // Read back from the drive: the data word and registers 1..7 (error to status). After a
    // 48-bit read the high byte of registers 1..5 holds the byte read with HOB set, else 0.
    uint16_t readData = 0;
    uint16_t readValues[7] = {};
    // Check boxes and radio buttons; "Авто", "<-->" and the buffer choice start at 0 every time
    // the window opens, LBA48 comes from the settings.
    uint16_t autoRead = 0;
    uint16_t lba48 = 0;
    uint16_t swapBytes = 0;
    uint16_t bufferSelect = 0;  // the current exchange buffer, 0 or 1

    int currentBuffer() const { return bufferSelect == 1 ? 1 : 0; }
};

extern RegisterWindowState registerState;
