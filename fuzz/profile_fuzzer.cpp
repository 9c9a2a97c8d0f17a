// The virtual PC's profile text, and the hex dumps of IDENTIFY and SMART sectors it may name.
// Input: profile text, then optionally a NUL and the text of a hex dump. A profile that parses
// is built into a whole virtual PC, with every dump it names read from that hex text; raw
// images and serial peers are left out, so no run opens a host file or a pty.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "memory_file.h"
#include "sim/hex_file.h"
#include "sim/profile.h"
#include "sim/virtual_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t textSize = nul ? static_cast<size_t>(nul - data) : size;
    const std::string text(reinterpret_cast<const char*>(data), textSize);
    const size_t hexOffset = nul ? textSize + 1 : size;
    MemoryFile hex(data + hexOffset, size - hexOffset);

    uint16_t words[256];
    uint8_t bytes[512];
    std::string error;
    sim::readHexWords(hex.path(), words, 256, &error);
    sim::readHexBytes(hex.path(), bytes, 512, &error);

    sim::Profile profile;
    if (!sim::parseProfile(text, &profile, &error)) {
        if (error.rfind("line ", 0) != 0) __builtin_trap();  // a failure must say where
        return 0;
    }
    profile.com1 = profile.com2 = sim::SerialPeer::None;
    for (sim::DriveProfile& drive : profile.drives) {
        drive.image.clear();
        for (std::string* file :
             {&drive.identifyFile, &drive.smartDataFile, &drive.smartThresholdsFile,
              &drive.errorLogFile, &drive.selfTestLogFile}) {
            if (!file->empty()) *file = hex.path();
        }
    }
    sim::VirtualPc::create(profile, &error);
    return 0;
}
