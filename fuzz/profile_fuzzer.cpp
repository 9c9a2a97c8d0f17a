// The virtual PC's profile text, and the hex dumps of IDENTIFY and SMART sectors it may name.
// Input: profile text, then optionally a NUL and the text of a hex dump. A profile that parses
// is built into a whole virtual PC, with every dump it names read from that hex text; raw
// images and serial peers are left out, so no run opens a host file or a pty. Each drive of
// the machine then gets a few commands, so that the values of the profile are used as well.
// An input that starts with ECh is a raw IDENTIFY sector instead (the 512 bytes after it, short
// ones padded with zeros), replayed by one drive: whatever a captured drive says in its words.
// The program's own IDENTIFY read of that drive must then give the capture word for word (a
// replayed drive changes nothing before a command changes its state), and the passport is
// laid out from it with the native maximum the drive reports.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ata/drive_handle.h"
#include "ata/identify_read.h"
#include "ata/passport_lines.h"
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

// `mode` E0h addresses by LBA, A0h by CHS (then `lba` is sector, cylinder and head).
void command(uint16_t base, int unit, uint8_t code, uint64_t lba, uint8_t features = 0,
             uint8_t count = 1, uint8_t mode = 0xE0) {
    const uint8_t bytes[7] = {features,
                              count,
                              static_cast<uint8_t>(lba),
                              static_cast<uint8_t>(lba >> 8),
                              static_cast<uint8_t>(lba >> 16),
                              static_cast<uint8_t>(mode | unit << 4 | ((lba >> 24) & 0x0F)),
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
            command(base, unit, 0x20, 0);                     // READ SECTORS
            command(base, unit, 0x20, last);                  // at the end of the drive
            command(base, unit, 0x40, last);                  // READ VERIFY SECTORS
            command(base, unit, 0xF8, 0);                     // READ NATIVE MAX ADDRESS
            command(base, unit, 0xB0, 0xC24F00, 0xD0);        // SMART READ DATA
            command(base, unit, 0xB0, 0xC24F00, 0xD1);        // SMART READ THRESHOLDS
            command(base, unit, 0x20, 0x000101, 0, 1, 0xA0);  // CHS: cylinder 0, head 0, sector 1
            command(base, unit, 0xC4, last, 0, 2);            // READ MULTIPLE (if a count is set)
            command(base, unit, 0xC6, 0, 0, 2);               // SET MULTIPLE MODE
            command(base, unit, 0xC4, 0, 0, 5);
            command(base, unit, 0xF8, 0);
            command(base, unit, 0xF9, last / 2);  // SET MAX ADDRESS: the CHS words follow it
            command(base, unit, 0x91, 0x0F000000, 0, 17);  // 16 heads of 17 sectors
            command(base, unit, 0xEC, 0);
            command(base, unit, 0x20, 0x000211, 0, 1, 0xA0);
        }
    }
    platform::setMachine(nullptr);
}

// One drive that replays `image` as its IDENTIFY data.
void replayIdentify(const uint8_t* image, size_t size) {
    uint8_t sector[512] = {};
    std::memcpy(sector, image, size < sizeof sector ? size : sizeof sector);
    std::string hexText;
    for (unsigned i = 0; i < 256; ++i) {
        char word[8];
        std::snprintf(word, sizeof word, "%04x\n", sector[2 * i] | sector[2 * i + 1] << 8);
        hexText += word;
    }
    MemoryFile hex(reinterpret_cast<const uint8_t*>(hexText.data()), hexText.size());
    const std::string text =
        "[machine]\ncom1 none\n[channel p]\nbase 1F0\ncontrol 3F6\n[drive p master]\n"
        "latency none\nhpa yes\nidentify-file " +
        hex.path() + "\n";
    sim::Profile profile;
    std::string error;
    if (!sim::parseProfile(text, &profile, &error)) __builtin_trap();
    auto pc = sim::VirtualPc::create(profile, &error);
    if (!pc) return;
    platform::setMachine(pc.get());
    pc->setTimeScale(1e9);
    currentDrive().ports() = Channel::at(0x1F0, 0x3F6);
    IdentifyData id;
    if (readIdentify(id, DriveWait::kQuiet) != 1) __builtin_trap();
    if (std::memcmp(id.word, sector, sizeof sector) != 0) __builtin_trap();
    PassportFacts facts;
    if (passportNeedsNativeMax(id))
        facts.nativeMax = identifyHas48Bit(id) ? readNativeMax48(DriveWait::kQuiet)
                                               : readNativeMax(DriveWait::kQuiet);
    for (const PassportLine& line : passportLines(id, facts))
        if (line.value.find('\0') != std::string::npos) __builtin_trap();
    platform::setMachine(nullptr);
    exercise(*pc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0 && data[0] == 0xEC) {
        replayIdentify(data + 1, size - 1);
        return 0;
    }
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
        // A failure says where, unless the profile has nothing in it at all.
        if (error.rfind("line ", 0) != 0 && error.find("no channels and no drives") != 0)
            __builtin_trap();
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
