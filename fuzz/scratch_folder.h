// Savers that replace a file through a temporary beside it need a real folder: one per process,
// on the in-memory file system where there is one, emptied and removed at exit, so parallel
// runs never share a file.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        pattern += "/morv-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        static std::string removeAtExit;
        removeAtExit = pattern;
        std::atexit([] {
            if (DIR* dir = opendir(removeAtExit.c_str())) {
                while (const dirent* entry = readdir(dir)) {
                    const std::string name = entry->d_name;
                    if (name != "." && name != "..") unlink((removeAtExit + "/" + name).c_str());
                }
                closedir(dir);
            }
            rmdir(removeAtExit.c_str());
        });
        return pattern;
    }();
    return folder;
}

// The whole content of `path`, or "\x01missing" when it cannot be read.
inline std::string fileContents(const std::string& path) {
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "\x01missing";
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    std::fclose(file);
    return text;
}

// True when the folder holds nothing but `name` (a saver left no temporary behind).
inline bool onlyFileIn(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool only = true;
    while (const dirent* entry = readdir(dir)) {
        const std::string seen = entry->d_name;
        if (seen != "." && seen != ".." && seen != name) only = false;
    }
    closedir(dir);
    return only;
}
