// Reading a host directory for the file dialog: the files whose names match a wildcard, every
// sub-directory, and ".." below the root, as Turbo Vision's file list shows them. Names that
// begin with a dot are hidden files on the host and are left out, like hidden files under DOS,
// and so are entries that are neither files nor directories (devices, sockets, pipes).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// DOS file attributes, as the file list's records carry them.
constexpr uint8_t FA_RDONLY = 0x01;
constexpr uint8_t FA_HIDDEN = 0x02;
constexpr uint8_t FA_SYSTEM = 0x04;
constexpr uint8_t FA_DIREC = 0x10;
constexpr uint8_t FA_ARCH = 0x20;

// One directory entry. The name is in the host's bytes (what the C library opens); it is shown in
// CP866 as far as it converts.
struct TSearchRec {
    uint8_t attr = 0;
    time_t time = 0;   // modification time
    int64_t size = 0;  // bytes
    char name[256] = {};
};

// The entries of the directory (a path ending in '/') in the order the directory gives them;
// wildcard is CP866 text. An unreadable directory gives no entries, not even "..".
std::vector<TSearchRec> scanDirectory(const std::string& dir, const char* wildcard);
