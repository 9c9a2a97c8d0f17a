// morv.cfg of any length and content. The record takes the file's bytes where the file reaches;
// a field that the file ends inside keeps its default, and so does everything after the end.
// Written back, the file is the record byte for byte, with no temporary left beside it, and
// reads back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "memory_file.h"
#include "scratch_folder.h"
#include "services/config.h"

namespace {

// Bytes of the record that belong to a field the file ends inside.
bool inCutField(size_t offset, size_t fileSize) {
    struct Span {
        size_t offset, size;
    };
    static const Span wide[] = {
        {offsetof(ConfigRecord, packetLength), 2},  {offsetof(ConfigRecord, beepEnabled), 2},
        {offsetof(ConfigRecord, saveGraphics), 2},  {offsetof(ConfigRecord, basePort), 2},
        {offsetof(ConfigRecord, registerLba48), 2}, {offsetof(ConfigRecord, controlPort), 2},
        {offsetof(ConfigRecord, extBasePort), 2},   {offsetof(ConfigRecord, extAltPort), 2},
        {offsetof(ConfigRecord, registerData), 2},  {offsetof(ConfigRecord, registerValues), 14},
        {offsetof(ConfigRecord, comPort), 2},       {offsetof(ConfigRecord, comBaud), 4},
        {offsetof(ConfigRecord, bsyTimeout), 2},
    };
    for (const Span& s : wide) {
        // registerValues is seven words: each is cut on its own.
        const size_t unit = s.size == 14 ? 2 : s.size;
        for (size_t start = s.offset; start < s.offset + s.size; start += unit) {
            if (offset >= start && offset < start + unit && fileSize > start &&
                fileSize < start + unit)
                return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFile file(data, size);
    ConfigRecord record = defaultConfigRecord();
    std::memset(&record, 0x5A, sizeof record);  // the reader must set every byte
    if (!readConfigFile(file.path(), record)) std::abort();

    const ConfigRecord defaults = defaultConfigRecord();
    const auto* got = reinterpret_cast<const uint8_t*>(&record);
    const auto* fallback = reinterpret_cast<const uint8_t*>(&defaults);
    for (size_t i = 0; i < sizeof record; ++i) {
        const bool fromFile = i < size && !inCutField(i, size);
        if (got[i] != (fromFile ? data[i] : fallback[i])) std::abort();
    }

    const std::string path = scratchFolder() + "/morv.cfg";
    if (!writeConfigFile(path, record)) std::abort();
    const std::string written = fileContents(path);
    if (written.size() != sizeof record || std::memcmp(written.data(), &record, sizeof record) != 0)
        std::abort();
    if (!onlyFileIn(scratchFolder(), "morv.cfg")) std::abort();
    ConfigRecord again;
    std::memset(&again, 0xA5, sizeof again);
    if (!readConfigFile(path, again) || std::memcmp(&again, &record, sizeof record) != 0)
        std::abort();
    return 0;
}
