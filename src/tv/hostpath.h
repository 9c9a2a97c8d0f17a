// Paths of the host file system as the file dialog handles them: absolute, '/'-separated, and a
// directory written with a trailing '/'. The text is in the host's own bytes (UTF-8), the form
// the C library opens; a path has no length limit of its own.
#pragma once

#include <string>
#include <string_view>

// The working directory of the process, with a trailing '/'.
std::string currentDirectory();

// An absolute form of the path: a relative one is taken from baseDir; ".", ".." and repeated
// slashes are resolved in the text (".." above the root stays at the root). A trailing '/' is
// kept, and one is added when the last part was "." or "..".
std::string expandPath(std::string_view path, std::string_view baseDir);

// The directory part of the path up to its last '/' included, and the name after it.
std::string directoryOf(std::string_view path);
std::string nameOf(std::string_view path);

bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);
