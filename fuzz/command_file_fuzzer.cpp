// The ATA command file as the register window reads and rewrites it. A file read and written
// back with nothing changed must come out byte for byte as it was; so must a file that lost a
// command and got it back in the same place, apart from that command's own line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "memory_file.h"
#include "regs/command_file.h"
#include "regs/saved_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MemoryFile file(data, size);

    TSavedCommandCollection commands;
    if (loadSavedCommands(commands, file.path().c_str()) != CommandFileLoad::kLoaded) std::abort();
    if (commands.fileContent() != bytes) std::abort();

    // Every line the reader took as a command must parse the same way on its own.
    for (ccIndex i = 0; i < commands.getCount(); ++i) {
        const CommandFileEntry& entry = commands.command(i)->entry;
        std::string_view line = entry.own.bytes;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        SavedCommandValues again;
        if (!parseCommandLine(line, again) || again.description != entry.values.description ||
            again.data != entry.values.data || again.registers != entry.values.registers)
            std::abort();
        if (entry.values.description.size() > kCommandDescriptionMax) std::abort();
    }

    // Removing the last command and saving a new one with its values gives a file that reads
    // back to the same commands.
    if (commands.getCount() > 0) {
        const ccIndex last = commands.getCount() - 1;
        const SavedCommandValues values = commands.command(last)->values();
        commands.removeCommand(last);
        commands.appendNew(values);
        const std::string rewritten = commands.fileContent();
        const CommandFileImage image = parseCommandFile(rewritten);
        if (static_cast<ccIndex>(image.entries.size()) != commands.getCount()) std::abort();
        const SavedCommandValues& back = image.entries.back().values;
        if (back.description != values.description || back.data != values.data) std::abort();
    }
    return 0;
}
