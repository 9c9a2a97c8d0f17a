#include "services/atomic_file_write.h"

#include <cstdio>
#include <string>

bool replaceFileAtomically(const char* path, std::string_view bytes) {
    // Same folder as the target, so the rename never crosses a file system.
    const std::string temporary = std::string(path) + ".$$$";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose flushes the stream; a full disk often shows only here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
