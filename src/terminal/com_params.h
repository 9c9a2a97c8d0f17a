// The COM parameters as the dialog exchanges them: a speed from the table or typed beside
// "Другая:", and the port.
#pragma once

#include <cstdint>

#include "tv/tvtypes.h"

constexpr int kComSpeedCount = 8;
constexpr uint32_t kComSpeeds[kComSpeedCount] = {2400,  4800,  7200,  9600,
                                                 19200, 38400, 57600, 115200};
constexpr ushort kOtherSpeedIndex = 8;  // "Другая:"

struct ComParamsRecord {
    ushort speedIndex;
    ushort portIndex;  // 0 Com1, 1 Com2
    // Ten digits: any speed the 32-bit setting holds (a hand-edited settings file among them).
    char speedText[11];
};

// The record for the current comBaud and comPort: the speed's place in the table, or
// "Другая:" with the speed written in the text.
ComParamsRecord comParamsFromConfig();

enum class ComSpeedReading {
    kValid,     // `baud` holds the speed to use
    kNoNumber,  // the typed text is no number: the speed stays as it was
    kUnusable,  // a number the UART cannot run at (0, 1, above 115200, negative)
};
// The speed the record chooses. Typed text is read like "%li": decimal, hexadecimal after 0x,
// octal after a leading 0.
ComSpeedReading comParamsSpeed(const ComParamsRecord& record, uint32_t& baud);

// Stores the record's speed (unless its text is no number) and port in the settings in memory.
// False, with nothing changed, when the speed is one the UART cannot run at.
bool applyComParams(const ComParamsRecord& record);
