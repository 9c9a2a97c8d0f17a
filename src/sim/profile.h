// The description of a virtual PC: its ATA channels, the drives on them, the PCI functions of
// bus 0 and what sits at the far end of the serial ports. It is parsed from a small text file
// (docs/virtual-pc.md describes the format) or taken from the built-in default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/fault_map.h"
#include "sim/hostile_bus.h"
#include "sim/timing_model.h"

namespace sim {

struct SmartAttributeEntry {
    uint8_t id = 0;
    uint16_t flags = 0;
    uint8_t value = 100, worst = 100, threshold = 0;
    uint64_t raw = 0;
};

struct SectorDefect {
    uint64_t lba = 0;
    uint64_t count = 1;
    SectorFault fault;
};

// A self-test that the drive ran before this session, for the self-test log.
struct SelfTestRecord {
    uint8_t test = 1;    // LBA low of the EXECUTE OFF-LINE IMMEDIATE that ran it
    uint8_t status = 0;  // self-test execution status byte
    uint16_t hours = 0;  // life time stamp
    uint64_t failingLba = 0xFFFFFFFFFFFFull;
};

struct DriveProfile {
    std::string channel;  // name of the channel it sits on
    int unit = 0;         // 0 master, 1 slave
    int line = 0;         // where the section began, for messages
    bool atapi = false;

    std::string model = "VIRTUAL ATA DISK", serial = "VPC00000000000000001", firmware = "1.00";
    uint64_t sectors = 0;        // user capacity now (the maximum address + 1)
    uint64_t nativeSectors = 0;  // native capacity (0: the same as `sectors`)
    bool lba48 = false;
    int ataMajor = 6;  // highest ATA-n supported
    int udmaMax = 5, mwdmaMax = 2, pioMax = 4;
    bool sata = false;
    unsigned rpm = 7200;
    unsigned bufferKb = 2048;

    bool smart = true, smartEnabled = true, autosave = true, autoOffline = true;
    bool security = false, hpa = false, aam = false, apm = false;
    bool writeCache = true, writeCacheEnabled = true, lookAhead = true, lookAheadEnabled = true;
    bool microcode = true, formatTrack = true;
    // READ/WRITE MULTIPLE: the most sectors per DRQ block (IDENTIFY word 47), 0 for none; -1
    // gives the default of the ATA version (16 from ATA-4 on, where the commands are mandatory).
    int multipleMax = -1;
    bool initializeParameters = true;  // INITIALIZE DEVICE PARAMETERS (91h) takes a translation
    uint8_t aamLevel = 0xFE, aamRecommended = 0x80, apmLevel = 0xFE;

    // Security: a user password puts the drive in SEC5 (and SEC4 after power on: locked).
    std::optional<std::string> userPassword;
    std::string masterPassword;  // empty: 32 blanks
    bool securityMaximum = false;
    bool securityLocked = true;  // with a user password: locked at power on
    bool securityFrozen = false;
    bool enhancedErase = false;
    unsigned eraseMinutes = 0;  // 0: derived from capacity and speed

    unsigned shortTestMinutes = 2, extendedTestMinutes = 0;  // 0: derived from capacity
    unsigned powerOnHours = 1000;
    std::vector<SmartAttributeEntry> attributes;  // empty: a standard healthy table
    std::vector<SelfTestRecord> selfTests;

    TimingParams timing;
    std::vector<SectorDefect> defects;
    std::vector<CommandFault> commandFaults;
    // Misbehaviour at random on the bus (hostile_bus.h); none without the key.
    std::optional<HostileParams> hostile;

    // Whole sectors from files (256 words / 512 bytes of hex).
    std::string identifyFile, smartDataFile, smartThresholdsFile, errorLogFile, selfTestLogFile;
    std::vector<std::pair<unsigned, uint16_t>> identifyWords;  // single words set by hand
    std::string image;  // raw image file instead of the sparse medium
    // The drive's non-volatile memory (passwords, permanent maximum address) kept in this file
    // from one run to the next; empty: forgotten when the virtual PC goes.
    std::string nvStateFile;
    bool imageReadOnly = false;

    // ATAPI device: a medium of 2048-byte blocks.
    bool atapiMedium = true;
    uint32_t atapiBlocks = 333000;
};

// Where a PCI function sits on the bus.
struct PciAddress {
    uint8_t bus = 0, device = 0, function = 0;
    bool operator==(const PciAddress&) const = default;
};

// "bus:device.function" in hexadecimal digits, as lspci writes it: bus 0..FF, device 0..1F,
// function 0..7. False for anything else (a number out of its range included: it is never cut
// down to one that fits).
bool parsePciAddress(const std::string& text, PciAddress* out);

struct ChannelProfile {
    std::string name;
    uint16_t base = 0, control = 0;
    // A channel behind an add-in controller's BARs: its command block at BAR `bar`, its control
    // block at BAR `bar`+1 plus `controlOffset` (2 for a PCI IDE control block).
    std::string pciSlot;  // "bus:dev.fn" as the profile wrote it, empty for fixed ports
    PciAddress pci;       // pciSlot read
    int bar = 0;
    int controlOffset = 2;
    int line = 0;
};

struct PciBar {
    bool io = true;
    uint32_t address = 0;
    uint32_t size = 0;  // 0: not implemented
};

struct PciFunctionProfile {
    uint8_t bus = 0, device = 0, function = 0;
    uint16_t vendor = 0, deviceId = 0;
    uint32_t classCode = 0;  // base class, subclass, programming interface
    uint8_t revision = 0;
    uint16_t subsystemVendor = 0, subsystemId = 0;
    bool multiFunction = false;
    uint16_t command = 0x0007;
    PciBar bars[6];
    uint8_t interruptLine = 0xFF, interruptPin = 0;
    // IDE function: registers 40h-4Bh (timing, slave timing, UDMA) are writable.
    bool ideTiming = false;
    uint16_t primaryTiming = 0x8000, secondaryTiming = 0x8000;  // decode enabled
    int line = 0;
};

enum class SerialPeer { None, DriveConsole, Pty };

struct Profile {
    std::vector<ChannelProfile> channels;
    std::vector<DriveProfile> drives;
    std::vector<PciFunctionProfile> pci;
    SerialPeer com1 = SerialPeer::DriveConsole, com2 = SerialPeer::None;
    std::string baseDir;  // relative file names in the profile are relative to this
};

// A profile is a few kilobytes of text; anything far larger is not one.
constexpr size_t kMaxProfileBytes = 4 * 1024 * 1024;

// Parses profile text. False with "line N: what is wrong" in `error` for bad text.
bool parseProfile(const std::string& text, Profile* profile, std::string* error);
// Reads and parses a profile file; relative file names inside are taken from its folder.
bool loadProfile(const std::string& path, Profile* profile, std::string* error);
// The machine a new user starts on.
Profile defaultProfile();

}  // namespace sim
