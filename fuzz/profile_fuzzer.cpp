// The virtual PC's profile text, and the hex dumps of IDENTIFY and SMART sectors it may name.
// Input: profile text, then optionally a NUL and the text of a hex dump. A profile that parses
// is built into a whole virtual PC, with every dump it names read from that hex text; raw
// images and serial peers are left out, so no run opens a host file or a pty. Each drive of
// the machine then gets a few commands, so that the values of the profile are used as well.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "memory_file.h"
#include "platform/pc.h"
#include "sim/hex_file.h"
#include "sim/profile.h"
#include "sim/virtual_pc.h"

namespace {

// Polls until BSY drops (a faulty drive may never drop it) and reads the data block if any.
void finish(uint16_t base) {
    for (int poll = 0; poll < 4000; ++poll) {
        const uint8_t status = inportb(static_cast<uint16_t>(base + 7));
        if (status & 0x80) continue;
        if (status & 0x08)
            for (int w = 0; w < 256; ++w) inport(base);
        return;
    }
}

void command(uint16_t base, int unit, uint8_t code, uint64_t lba, uint8_t features = 0) {
    const uint8_t bytes[7] = {features,
                              1,
                              static_cast<uint8_t>(lba),
                              static_cast<uint8_t>(lba >> 8),
                              static_cast<uint8_t>(lba >> 16),
                              static_cast<uint8_t>(0xE0 | unit << 4 | ((lba >> 24) & 0x0F)),
                              code};
    for (int i = 0; i < 7; ++i) outportb(static_cast<uint16_t>(base + 1 + i), bytes[i]);
    finish(base);
}

void exercise(sim::VirtualPc& pc) {
    platform::setMachine(&pc);
    pc.setTimeScale(1e9);  // an hour of drive time passes in a few host milliseconds
    for (const auto& channel : pc.channels()) {
        const uint16_t base = channel->base();
        if (base == 0) continue;
        for (int unit = 0; unit < 2; ++unit) {
            sim::Drive* drive = channel->drive(unit);
            if (!drive) continue;
            const uint64_t last = drive->address().sectors ? drive->address().sectors - 1 : 0;
            command(base, unit, drive->isAtapi() ? 0xA1 : 0xEC, 0);
            command(base, unit, 0x20, 0);               // READ SECTORS
            command(base, unit, 0x20, last);            // at the end of the drive
            command(base, unit, 0x40, last);            // READ VERIFY SECTORS
            command(base, unit, 0xF8, 0);               // READ NATIVE MAX ADDRESS
            command(base, unit, 0xB0, 0xC24F00, 0xD0);  // SMART READ DATA
            command(base, unit, 0xB0, 0xC24F00, 0xD1);  // SMART READ THRESHOLDS
        }
    }
    platform::setMachine(nullptr);
}

}  // namespace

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
    if (auto pc = sim::VirtualPc::create(profile, &error)) exercise(*pc);
    return 0;
}
