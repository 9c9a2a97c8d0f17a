#include "app/settings_rules.h"

#include <cstdio>
#include <cstring>

#include "ata/command_block.h"
#include "drivecfg/erase_password.h"
#include "services/config.h"

SettingsRecord settingsRecordFromConfig() {
    SettingsRecord record{};
    record.beepEnabled = configRecord.beepEnabled;
    record.saveGraphics = configRecord.saveGraphics;
    std::snprintf(record.bsyTimeout, sizeof record.bsyTimeout, "%i",
                  static_cast<int>(configRecord.bsyTimeout));
    record.packetLength = configRecord.packetLength;
    for (int i = 0; i < CommandBlock::kSize; ++i) {
        std::snprintf(record.packetCommand[i], sizeof record.packetCommand[i], "%02x",
                      configRecord.packetCommand[i]);
    }
    const std::string password = storedErasePassword();
    std::snprintf(record.erasePassword, sizeof record.erasePassword, "%s", password.c_str());
    return record;
}

bool readBsyTimeout(const char* text, uint16_t& seconds) {
    long value = 0;
    if (std::sscanf(text, "%li", &value) != 1 || value < 0 || value > 0xFFFF) return false;
    seconds = static_cast<uint16_t>(value);
    return true;
}

bool readRegisterByte(const char* text, uint8_t& value) {
    unsigned parsed = 0;
    if (std::sscanf(text, "%2x", &parsed) != 1) return false;
    value = static_cast<uint8_t>(parsed);
    return true;
}

namespace {

// The texts of a record read back from a dialog end inside their fields.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

}  // namespace

bool applySettingsRecord(const SettingsRecord& record) {
    configRecord.beepEnabled = record.beepEnabled;
    configRecord.saveGraphics = record.saveGraphics;
    configRecord.packetLength = record.packetLength;
    uint16_t seconds = configRecord.bsyTimeout;
    if (readBsyTimeout(fieldText(record.bsyTimeout).c_str(), seconds))
        configRecord.bsyTimeout = seconds;
    for (int i = 0; i < CommandBlock::kSize; ++i) {
        uint8_t value = configRecord.packetCommand[i];
        if (readRegisterByte(fieldText(record.packetCommand[i]).c_str(), value))
            configRecord.packetCommand[i] = value;
    }
    return storeErasePassword(fieldText(record.erasePassword));
}
