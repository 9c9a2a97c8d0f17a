#include "platform/host/sysfs_drive.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>

namespace platform {

namespace {

namespace fs = std::filesystem;

// A sysfs attribute: one short line, its blanks and newline cut off. Empty when it is missing.
std::string attribute(const fs::path& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "0x8086", "8086": hexadecimal either way; 0 when it is no number.
unsigned long hexAttribute(const fs::path& file) {
    const std::string text = attribute(file);
    return text.empty() ? 0 : std::strtoul(text.c_str(), nullptr, 16);
}

// DDDD:BB:DD.F, the kernel's name of a PCI function.
bool isPciAddress(const std::string& name) {
    if (name.size() != 12 || name[4] != ':' || name[7] != ':' || name[10] != '.') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11}) {
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

std::optional<DriveAdapter> usbAdapter(const fs::path& dir) {
    DriveAdapter adapter;
    adapter.bus = DriveAdapter::Bus::kUsb;
    adapter.vendor = static_cast<uint16_t>(hexAttribute(dir / "idVendor"));
    adapter.device = static_cast<uint16_t>(hexAttribute(dir / "idProduct"));
    adapter.address = dir.filename().string();
    for (const char* name : {"manufacturer", "product"}) {
        const std::string text = attribute(dir / name);
        if (text.empty()) continue;
        if (!adapter.product.empty()) adapter.product += ' ';
        adapter.product += text;
    }
    return adapter;
}

std::optional<DriveAdapter> pciAdapter(const fs::path& dir) {
    DriveAdapter adapter;
    adapter.vendor = static_cast<uint16_t>(hexAttribute(dir / "vendor"));
    adapter.device = static_cast<uint16_t>(hexAttribute(dir / "device"));
    adapter.classCode = static_cast<uint32_t>(hexAttribute(dir / "class") & 0xFFFFFF);
    adapter.address = dir.filename().string();
    return adapter;
}

}  // namespace

std::optional<DriveAdapter> findDriveAdapter(const std::string& deviceDir) {
    std::error_code error;
    const fs::path start = fs::canonical(deviceDir, error);
    if (error) return std::nullopt;
    // The disk's own folders (the SCSI device among them) have a vendor file too, but never a
    // name like a PCI address; the first USB device on the way up is the bridge, not its hub.
    for (fs::path dir = start; dir.has_relative_path(); dir = dir.parent_path()) {
        if (fs::exists(dir / "idVendor", error) && fs::exists(dir / "idProduct", error))
            return usbAdapter(dir);
        if (isPciAddress(dir.filename().string()) && fs::exists(dir / "vendor", error))
            return pciAdapter(dir);
    }
    return std::nullopt;
}

KernelDrive kernelDriveOf(const std::string& devicePath, const std::string& sysfsRoot) {
    KernelDrive drive;
    std::error_code error;
    const fs::path node = fs::weakly_canonical(devicePath, error);
    drive.name = (error ? fs::path(devicePath) : node).filename().string();
    struct stat st {};
    if (stat(devicePath.c_str(), &st) != 0) return drive;
    const char* kind = S_ISBLK(st.st_mode) ? "block" : S_ISCHR(st.st_mode) ? "char" : nullptr;
    if (!kind) return drive;
    const std::string folder = sysfsRoot + "/dev/" + kind + "/" +
                               std::to_string(major(st.st_rdev)) + ":" +
                               std::to_string(minor(st.st_rdev));
    drive.adapter = findDriveAdapter(folder);
    return drive;
}

}  // namespace platform
