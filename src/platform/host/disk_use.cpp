#include "platform/host/disk_use.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

// The mount table escapes blanks, tabs, newlines and backslashes in paths as \ooo.
std::string unescapeMountPath(const std::string& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' && i + 3 < path.size()) {
            const std::string digits = path.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += path[i];
    }
    return out;
}

// Device number ("8:1") to the first place it is mounted.
std::map<std::string, std::string> mountPoints(const std::string& mountinfoPath) {
    std::map<std::string, std::string> points;
    std::ifstream in(mountinfoPath);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, number, root, point;
        if (!(fields >> id >> parent >> number >> root >> point)) continue;
        points.emplace(number, unescapeMountPath(point));
    }
    return points;
}

// The node names of the swap areas on devices ("sda3" for /dev/sda3); files are skipped, their
// file system's mount is what counts for them.
std::vector<std::string> swapDevices(const std::string& swapsPath) {
    std::vector<std::string> names;
    std::ifstream in(swapsPath);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, type;
        if (!(fields >> file >> type) || type != "partition") continue;
        names.push_back(fs::path(unescapeMountPath(file)).filename().string());
    }
    return names;
}

// "dm-0 (vg0-root)": a device-mapper holder is better known by its map's name.
std::string holderName(const fs::path& sysfsBlock, const std::string& holder) {
    const std::string mapName = firstLine(sysfsBlock / holder / "dm" / "name");
    return mapName.empty() ? holder : holder + " (" + mapName + ")";
}

std::vector<std::string> sortedEntries(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string blockDiskOf(const std::string& devicePath, const std::string& sysfsRoot) {
    struct stat st {};
    if (stat(devicePath.c_str(), &st) != 0) return {};
    const std::string number =
        std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    std::error_code error;
    if (S_ISBLK(st.st_mode)) {
        const fs::path folder = fs::canonical(sysfsRoot + "/dev/block/" + number, error);
        return error ? std::string() : folder.filename().string();
    }
    if (S_ISCHR(st.st_mode)) {
        // A SCSI generic node: its device's block folder names the disk.
        const std::vector<std::string> disks =
            sortedEntries(sysfsRoot + "/dev/char/" + number + "/device/block");
        return disks.empty() ? std::string() : disks.front();
    }
    return {};
}

std::string diskInUse(const std::string& disk, const std::string& sysfsRoot,
                      const std::string& mountinfoPath, const std::string& swapsPath) {
    const fs::path block = fs::path(sysfsRoot) / "block";
    const fs::path diskDir = block / disk;
    const std::map<std::string, std::string> mounted = mountPoints(mountinfoPath);
    const std::vector<std::string> swaps = swapDevices(swapsPath);
    std::vector<std::string> uses;
    auto look = [&](const fs::path& dir, const std::string& what) {
        if (std::find(swaps.begin(), swaps.end(), dir.filename().string()) != swaps.end()) {
            uses.push_back(what + " занят подкачкой (swap)");
        }
        const std::string number = firstLine(dir / "dev");
        const auto point = number.empty() ? mounted.end() : mounted.find(number);
        if (point != mounted.end()) {
            uses.push_back(what + " смонтирован в " + point->second);
        }
        for (const std::string& holder : sortedEntries(dir / "holders")) {
            uses.push_back(what + " входит в " + holderName(block, holder));
        }
    };
    look(diskDir, "диск " + disk);
    for (const std::string& name : sortedEntries(diskDir)) {
        std::error_code error;
        if (fs::exists(diskDir / name / "partition", error)) look(diskDir / name, "раздел " + name);
    }
    std::string text;
    for (const std::string& use : uses) text += (text.empty() ? "" : "; ") + use;
    return text;
}

}  // namespace platform
