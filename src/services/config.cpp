#include "services/config.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "services/atomic_file_write.h"
#include "services/regular_file_read.h"
#include "text/cp866.h"

ConfigRecord configRecord{};
std::string commandFilePath = "default.ini";

namespace {

bool saveBlocked = false;
ConfigSaveStep saveStep = nullptr;

struct FieldSpan {
    size_t offset;
    size_t size;
};

// The fields wider than a byte. A short file that ends inside one of them does not give half a
// number: that field keeps its default.
constexpr FieldSpan kWideFields[] = {
    {offsetof(ConfigRecord, packetLength), 2},
    {offsetof(ConfigRecord, beepEnabled), 2},
    {offsetof(ConfigRecord, saveGraphics), 2},
    {offsetof(ConfigRecord, basePort), 2},
    {offsetof(ConfigRecord, registerLba48), 2},
    {offsetof(ConfigRecord, controlPort), 2},
    {offsetof(ConfigRecord, extBasePort), 2},
    {offsetof(ConfigRecord, extAltPort), 2},
    {offsetof(ConfigRecord, registerData), 2},
    {offsetof(ConfigRecord, registerValues) + 0, 2},
    {offsetof(ConfigRecord, registerValues) + 2, 2},
    {offsetof(ConfigRecord, registerValues) + 4, 2},
    {offsetof(ConfigRecord, registerValues) + 6, 2},
    {offsetof(ConfigRecord, registerValues) + 8, 2},
    {offsetof(ConfigRecord, registerValues) + 10, 2},
    {offsetof(ConfigRecord, registerValues) + 12, 2},
    {offsetof(ConfigRecord, comPort), 2},
    {offsetof(ConfigRecord, comBaud), 4},
    {offsetof(ConfigRecord, bsyTimeout), 2},
};

}  // namespace

ConfigRecord defaultConfigRecord() {
    ConfigRecord record{};  // value-initialised: every byte, the reserved ones too, is zero
    const uint8_t packetCommand[7] = {0x00, 0x00, 0x00, 0xFE, 0xFF, 0xA0, 0xA0};
    std::memcpy(record.packetCommand, packetCommand, sizeof packetCommand);
    record.saveGraphics = 1;
    record.basePort = 0x170;
    record.controlPort = 0x376;
    record.extBasePort = 0x8C00;
    record.extAltPort = 0x9002;
    record.comPort = 0x3F8;
    record.comBaud = 7200;
    record.bsyTimeout = 10;
    return record;
}

bool readConfigFile(const std::string& path, ConfigRecord& record, ConfigFileRead* found) {
    ConfigFileRead ignored;
    ConfigFileRead& outcome = found ? *found : ignored;
    // The memcpy below has no bound of its own and relies on this size limit to stay within the
    // record.
    const FileRead file = readRegularFile(path.c_str(), sizeof(ConfigRecord));
    outcome = file.status == FileReadStatus::kRead      ? ConfigFileRead::kRead
              : file.status == FileReadStatus::kMissing ? ConfigFileRead::kMissing
                                                        : ConfigFileRead::kUnreadable;
    if (outcome != ConfigFileRead::kRead) return false;
    const ConfigRecord defaults = defaultConfigRecord();
    ConfigRecord read = defaults;
    const size_t got = file.bytes.size();
    std::memcpy(&read, file.bytes.data(), got);

    auto* bytes = reinterpret_cast<uint8_t*>(&read);
    const auto* defaultBytes = reinterpret_cast<const uint8_t*>(&defaults);
    // Restores a field the file ends inside. With 474 bytes, basePort (offset 473, size 2) got one
    // byte and returns to 170h; with 475 it is complete and kept. Fields wholly past the end
    // already hold defaults from the copy. Byte arrays are not in the table, so a cut one keeps
    // the bytes it received.
    for (const FieldSpan& field : kWideFields) {
        if (got > field.offset && got < field.offset + field.size) {
            std::memcpy(bytes + field.offset, defaultBytes + field.offset, field.size);
        }
    }
    record = read;
    return true;
}

bool writeConfigFile(const std::string& path, const ConfigRecord& record) {
    return replaceFileAtomically(
        path.c_str(), std::string_view(reinterpret_cast<const char*>(&record), sizeof record));
}

void setConfigSaveStep(ConfigSaveStep step) {
    saveStep = step;
}

void saveConfig() {
    if (saveStep) saveStep(configRecord);
    if (saveBlocked) return;
    writeConfigFile(kConfigFileName, configRecord);
}

void writeDefaultConfig() {
    configRecord = defaultConfigRecord();
    writeConfigFile(kConfigFileName, configRecord);
}

ConfigFileRead loadConfig() {
    // Left uninitialised because readConfigFile sets it on every path before returning.
    ConfigFileRead found;
    readConfigFile(kConfigFileName, configRecord, &found);
    if (found == ConfigFileRead::kMissing) writeDefaultConfig();
    if (found == ConfigFileRead::kUnreadable) {
        // A failed read leaves the record as it was, so the defaults must be put in explicitly.
        configRecord = defaultConfigRecord();
        saveBlocked = true;
    }
    return found;
}

bool configSaveBlocked() {
    return saveBlocked;
}

// loadConfig sets the flag but does not clear it, so without this call a block outlasts even a
// later successful load.
void unblockConfigSave() {
    saveBlocked = false;
}

const char* unreadableConfigText() {
    return cp866(
        "Файл morv.cfg не читается. Работаю с настройками по умолчанию; файл не будет "
        "перезаписан.");
}
