// /proc/ioports as the kernel (or a hostile bind mount) may give it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "memory_file.h"
#include "platform/host/ioports_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFile file(data, size);
    platform::IoportsTable table;
    std::string error;
    if (!platform::IoportsTable::load(file.path(), table, &error)) std::abort();

    const auto& entries = table.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const platform::IoportsEntry& e = entries[i];
        if (e.parent >= static_cast<int>(i) || e.parent < -1) std::abort();
        if ((e.parent == -1) != (e.depth == 0)) std::abort();
        table.pciDeviceOf(e);
    }
    table.addressesHidden();
    for (uint32_t first : {0x0u, 0x170u, 0x1F0u, 0x3F6u, 0xFFFFu}) table.ownersOf(first, first + 7);
    table.ownersOf(0, 0xFFFFFFFFu);
    return 0;
}
