// A fresh empty folder under the system's temporary directory for one test, removed with
// everything in it afterwards. Made current while it lives when asked (the program keeps
// morv.cfg and its saves in the current folder); the folder that was current comes back.
// Needs no test framework: a folder that cannot be made leaves path() empty and ok() false.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempFolder {
  public:
    enum Use { kAside, kCurrent };

    explicit TempFolder(Use use = kAside) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morv-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        // Open to every user for reading, as mkdir makes a folder: tests that run a piece as
        // an ordinary user reach the files in it.
        if (ok()) ::chmod(pattern.c_str(), 0755);
        if (use == kCurrent && ok()) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
        if (ok()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    // The folder with a trailing '/', ready for a name to be appended.
    std::string dir() const { return path_.string() + "/"; }
    // The full name of `relative` below the folder.
    std::string file(const std::string& relative) const { return (path_ / relative).string(); }

    // Creates (or replaces) a file below the folder, with the folders on its way.
    void write(const std::string& relative, const std::string& content = "") const {
        const std::filesystem::path target = path_ / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << content;
    }
    void makeFolder(const std::string& relative) const {
        std::filesystem::create_directories(path_ / relative);
    }
    // The whole content of a file below the folder ("" when it cannot be read).
    std::string read(const std::string& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};
