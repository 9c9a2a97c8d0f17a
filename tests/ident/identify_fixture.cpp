/*
 * Makes IDENTIFY images either from values set in code or from a file of hexadecimal words, and
 * finds the recordings and the names noted for them. The two loaders return false when a file
 * holds too little, and the image may then be partly filled, so callers check the result first.
 */
#include "identify_fixture.h"

#include <fstream>
#include <regex>
#include <sstream>

void putIdentifyText(IdentifyData& id, int first, int words, const std::string& text) {
    std::string padded = text;
    // Longer text is cut here as well as shorter text padded.
    padded.resize(2 * words, ' ');
    for (int i = 0; i < words; ++i) {
        // The uint8_t casts keep a character above 7Fh from spreading its sign into the other
        // byte. "FW" becomes 4657h.
        id.word[first + i] =
            static_cast<uint16_t>(uint8_t(padded[2 * i]) << 8 | uint8_t(padded[2 * i + 1]));
    }
}

IdentifyData plainIdentify() {
    IdentifyData id;
    putIdentifyText(id, idw::kModel, idw::kModelWords, "TEST DRIVE 512");
    putIdentifyText(id, idw::kFirmware, idw::kFirmwareWords, "FW1.0");
    putIdentifyText(id, idw::kSerial, idw::kSerialWords, "SN123");
    id.word[idw::kCurCylinders] = 16383;
    id.word[idw::kCurHeads] = 16;
    id.word[idw::kCurSectors] = 63;
    // The low word comes first: 00FBFC10h is 16514064, which is 16383 * 16 * 63.
    id.word[idw::kCurCapacity] = 0xFC10;
    id.word[idw::kCurCapacity + 1] = 0x00FB;
    id.word[idw::kLba28Sectors] = 0x0000;
    id.word[idw::kLba28Sectors + 1] = 0x0010;
    return id;
}

std::filesystem::path identifyCorpusDir() {
    const std::filesystem::path dir =
        std::filesystem::path(MORV_SHARED_DIR) / "corpus-libatasmart" / "identify";
    // With an error code the check gives false for a missing folder and does not throw.
    std::error_code ec;
    return std::filesystem::is_directory(dir, ec) ? dir : std::filesystem::path();
}

bool loadIdentifyHex(const std::filesystem::path& file, IdentifyData& id) {
    std::ifstream in(file);
    std::string token;
    int n = 0;
    while (n < 256 && in >> token) id.word[n++] = static_cast<uint16_t>(std::stoul(token, 0, 16));
    return n == 256;
}

bool loadExpectedNames(const std::filesystem::path& file, std::string& model,
                       std::string& firmware) {
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    std::smatch m;
    const std::string text = all.str();
    if (!std::regex_search(text, m, std::regex("model \"([^\"]*)\", firmware \"([^\"]*)\"")))
        return false;
    model = m[1];
    firmware = m[2];
    // A second recording of the same drive is filed as FIRMWARE--2.
    firmware = std::regex_replace(firmware, std::regex("--[0-9]+$"), "");
    return true;
}
