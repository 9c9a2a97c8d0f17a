/*
 * Turns a host directory into DOS-style records in one pass: each entry is looked up, filtered,
 * converted by makeRecord and appended unsorted. The parent entry is added after the loop, and the
 * ordering is left to TFileCollection.
 */
#include "tv/dirscan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "text/cp866.h"
#include "tv/wildcard.h"

namespace {

TSearchRec makeRecord(const char* name, const struct stat& st) {
    TSearchRec rec;
    rec.attr = S_ISDIR(st.st_mode) ? FA_DIREC : FA_ARCH;
    // Read-only means that nobody may write: mode 0444 sets the flag, 0644 does not.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) rec.attr |= FA_RDONLY;
    rec.time = st.st_mtime;
    rec.size = static_cast<int64_t>(st.st_size);
    std::snprintf(rec.name, sizeof rec.name, "%s", name);
    return rec;
}

}  // namespace

std::vector<TSearchRec> scanDirectory(const std::string& dir, const char* wildcard) {
    std::vector<TSearchRec> found;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return found;
    while (const dirent* e = readdir(d)) {
        // This drops the host's own "." and ".." too, so the parent is added by hand below.
        if (e->d_name[0] == '.') continue;
        // A name longer than the record holds cannot be listed faithfully; the host allows none.
        if (std::strlen(e->d_name) >= sizeof(TSearchRec::name)) continue;
        struct stat st;
        // Links are followed, so a link to a directory is listed as a directory.
        if (fstatat(dirfd(d), e->d_name, &st, 0) != 0) continue;  // a dangling link
        bool listed = S_ISDIR(st.st_mode) ||
                      (S_ISREG(st.st_mode) && matchWildcard(wildcard, toCp866(e->d_name)));
        if (listed) found.push_back(makeRecord(e->d_name, st));
    }
    closedir(d);
    if (dir != "/") {
        TSearchRec up;
        struct stat st;
        // If this stat fails, ".." is still listed, with time 0.
        if (stat((dir + "..").c_str(), &st) == 0) up = makeRecord("..", st);
        up.attr = FA_DIREC;
        up.size = 0;
        std::strcpy(up.name, "..");
        found.push_back(up);
    }
    return found;
}
