/*
 * Turns path text into a normal absolute form, splits it, and asks the file system what a path
 * names. expandPath, directoryOf and nameOf work on the text alone, while the remaining functions
 * make system calls. A trailing slash marks a directory throughout, so currentDirectory can serve
 * directly as the base for expandPath.
 */
#include "tv/hostpath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

std::string currentDirectory() {
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        // ERANGE means the buffer was too small, so it is doubled and the call repeated; another
        // error falls back to the root.
        if (errno != ERANGE) return "/";
        buf.resize(buf.size() * 2);
    }
    std::string dir(buf.data());
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// For "../lib/./a" and base "/usr/bin" the joined text is "/usr/bin/../lib/./a" and the result
// "/usr/lib/a". An empty path yields the base directory itself.
std::string expandPath(std::string_view path, std::string_view baseDir) {
    std::string full;
    if (path.empty() || path.front() != '/') {
        full = baseDir;
        if (full.empty() || full.back() != '/') full += '/';
    }
    full += path;

    // These views point into full, which must stay unchanged until the result is built.
    std::vector<std::string_view> parts;
    bool endsAsDirectory = !full.empty() && full.back() == '/';
    std::string_view rest(full);
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        bool last = rest.empty();
        if (part.empty() || part == ".") {
            if (last && part == ".") endsAsDirectory = true;
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            if (last) endsAsDirectory = true;
            continue;
        }
        parts.push_back(part);
    }
    std::string out = "/";
    for (size_t i = 0; i < parts.size(); ++i) {
        out += parts[i];
        if (i + 1 < parts.size() || endsAsDirectory) out += '/';
    }
    return out;
}

// Without a slash this is empty and nameOf returns the whole path, so joining the two results
// restores the input.
std::string directoryOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string nameOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// stat follows symbolic links, so a link to a directory counts; a failed call gives false.
bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
