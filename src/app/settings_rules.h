// How the settings dialog turns the settings into its texts and its texts back into settings.
// The dialog's record: the packed image its controls exchange, in their insertion order.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct SettingsRecord {
    uint16_t beepEnabled;
    uint16_t saveGraphics;
    char bsyTimeout[6];  // the longest 16-bit value, 65535, and the NUL
    uint16_t packetLength;
    char packetCommand[7][5];
    char erasePassword[33];
};
#pragma pack(pop)

// The record from configRecord: the BSY time "%i", each register "%02x", the erase password as
// stored (empty while the default is in use).
SettingsRecord settingsRecordFromConfig();

// Stores the record into configRecord (not the file). A BSY text that holds no number, or one
// outside 0..65535, keeps the time as it was; a register text without a hexadecimal digit keeps
// its byte. False when the erase password could not be stored (the rest is stored all the same).
bool applySettingsRecord(const SettingsRecord& record);

// The BSY time as the C library's "%i" reads it (decimal, 0x hexadecimal, leading-0 octal).
bool readBsyTimeout(const char* text, uint16_t& seconds);
// At most two hexadecimal digits ("%2x"): "1f0" gives 1Fh.
bool readRegisterByte(const char* text, uint8_t& value);
