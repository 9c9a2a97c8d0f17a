// The values the register window sends: its data word and registers 1..7 (features to command).
// They are program-wide: start-up fills them from the settings record, they outlive the window,
// and every save of the settings stores them back.
#pragma once

#include <cstdint>

struct RegisterSendValues {
    uint16_t data = 0;
    uint16_t values[7] = {};
};

extern RegisterSendValues registerSendValues;
