// Seed inputs from the shared corpus of real drives' sectors (hex text: IDENTIFY as 256 words of
// four digits, SMART sectors as 512 bytes of two), written as the binary inputs of the targets:
//   hex_seeds identify DIR OUT   one 512-byte IDENTIFY sector per drive (identify_fuzzer)
//   hex_seeds profile  DIR OUT   ECh and the sector: a raw capture to replay (profile_fuzzer)
//   hex_seeds smart    DIR OUT   the data and threshold sectors of each drive (smart_fuzzer)
// A drive whose file cannot be read is left out; no seed at all is not an error.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The hex numbers of the file, each `digits` long; empty when the file is not that.
std::vector<unsigned> hexNumbers(const fs::path& path, size_t digits, size_t count) {
    std::ifstream in(path);
    std::vector<unsigned> numbers;
    std::string token;
    while (in >> token) {
        if (token.size() != digits) return {};
        for (char c : token)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        numbers.push_back(static_cast<unsigned>(std::stoul(token, nullptr, 16)));
    }
    return numbers.size() == count ? numbers : std::vector<unsigned>{};
}

std::string identifySector(const fs::path& path) {
    std::string sector;
    for (unsigned word : hexNumbers(path, 4, 256)) {
        sector += static_cast<char>(word & 0xFF);
        sector += static_cast<char>(word >> 8);
    }
    return sector;
}

std::string smartSector(const fs::path& path) {
    std::string sector;
    for (unsigned byte : hexNumbers(path, 2, 512)) sector += static_cast<char>(byte);
    return sector;
}

void write(const fs::path& out, const std::string& name, const std::string& bytes) {
    std::ofstream(out / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: hex_seeds identify|profile|smart DIR OUT\n");
        return 2;
    }
    const std::string kind = argv[1];
    const fs::path dir = argv[2], out = argv[3];
    std::error_code error;
    fs::create_directories(out, error);
    int made = 0;
    if (kind == "identify" || kind == "profile") {
        for (const auto& entry : fs::directory_iterator(dir / "identify", error)) {
            if (entry.path().extension() != ".hex") continue;
            const std::string sector = identifySector(entry.path());
            if (sector.empty()) continue;
            write(out, entry.path().stem().string(), kind == "profile" ? "\xEC" + sector : sector);
            ++made;
        }
    } else if (kind == "smart") {
        const std::string suffix = "-data.hex";
        for (const auto& entry : fs::directory_iterator(dir / "smart", error)) {
            const std::string name = entry.path().filename().string();
            if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(),
                                                             suffix.size(), suffix) != 0)
                continue;
            const std::string drive = name.substr(0, name.size() - suffix.size());
            const std::string data = smartSector(entry.path());
            const std::string thresholds = smartSector(dir / "smart" / (drive + "-thresholds.hex"));
            if (data.empty() || thresholds.empty()) continue;
            write(out, drive, data + thresholds);
            ++made;
        }
    } else {
        std::fprintf(stderr, "hex_seeds: unknown kind %s\n", kind.c_str());
        return 2;
    }
    std::printf("%d seeds from %s\n", made, dir.c_str());
    return 0;
}
