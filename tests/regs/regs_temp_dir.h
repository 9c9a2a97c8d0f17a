// A fresh folder under the system's temporary directory, removed with everything in it.
#pragma once

#include <filesystem>
#include <random>
#include <string>

class RegsTempDir {
  public:
    // Two random numbers in the name keep parallel test runs apart.
    RegsTempDir() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("morv-regs-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    // The error_code form does not throw on a failed removal, which in a destructor would end the
    // program.
    ~RegsTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    RegsTempDir(const RegsTempDir&) = delete;
    RegsTempDir& operator=(const RegsTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};
