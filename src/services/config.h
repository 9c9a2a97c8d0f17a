// The settings record, kept in morv.cfg in the current folder as a raw 707-byte image: no
// header, no version, little-endian words. The program reads and changes the fields of the one
// global record in place; the file is only its image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/little_endian.h"

// Every member has alignment 1, so the fields follow each other without gaps, as in the file.
struct ConfigRecord {
    static constexpr int kBatchPackets = 10;
    static constexpr int kPacketBytes = 16;
    static constexpr int kNoteBytes = 30;  // NUL-terminated, at most 29 characters (CP866)

    uint8_t batchPackets[kBatchPackets][kPacketBytes];
    char batchNotes[kBatchPackets][kNoteBytes];
    uint8_t packetCommand[7];  // registers base+1..base+7 that start a packet transfer
    le16 packetLength;         // 0: 16 bytes per packet; 1: padded with zeros to 512
    le16 beepEnabled;          // nonzero: doneBeep sounds
    le16 saveGraphics;         // 1: the speed graph is saved as a BMP screenshot
    le16 basePort;
    le16 registerLba48;  // the register window works with 48-bit register pairs
    le16 controlPort;
    le16 extBasePort;  // external controller; 0: not defined
    le16 extAltPort;
    le16 registerData;       // data word last entered in the register window
    le16 registerValues[7];  // registers 1..7 last entered in the register window
    le16 comPort;            // terminal UART: 3F8h or 2F8h
    le32 comBaud;
    le16 bsyTimeout;  // seconds before the "Ожидание BSY" dialog
    uint8_t reserved[167];
    // The drive erase's temporary user password (CP866, NUL-terminated, at most 32 characters);
    // empty (all zero, as files of earlier versions hold it) stands for the built-in default.
    // Taken from the end of what was the reserved area, so the file keeps its 707 bytes.
    char erasePassword[33];
};

static_assert(sizeof(ConfigRecord) == 707);
static_assert(offsetof(ConfigRecord, batchNotes) == 160);
static_assert(offsetof(ConfigRecord, packetCommand) == 460);
static_assert(offsetof(ConfigRecord, packetLength) == 467);
static_assert(offsetof(ConfigRecord, beepEnabled) == 469);
static_assert(offsetof(ConfigRecord, saveGraphics) == 471);
static_assert(offsetof(ConfigRecord, basePort) == 473);
static_assert(offsetof(ConfigRecord, registerLba48) == 475);
static_assert(offsetof(ConfigRecord, controlPort) == 477);
static_assert(offsetof(ConfigRecord, extBasePort) == 479);
static_assert(offsetof(ConfigRecord, extAltPort) == 481);
static_assert(offsetof(ConfigRecord, registerData) == 483);
static_assert(offsetof(ConfigRecord, registerValues) == 485);
static_assert(offsetof(ConfigRecord, comPort) == 499);
static_assert(offsetof(ConfigRecord, comBaud) == 501);
static_assert(offsetof(ConfigRecord, bsyTimeout) == 505);
static_assert(offsetof(ConfigRecord, reserved) == 507);
static_assert(offsetof(ConfigRecord, erasePassword) == 674);

extern ConfigRecord configRecord;

// The current ATA command file: "default.ini" or the second command-line argument, then what
// the file dialog chose. Any length the system allows.
extern std::string commandFilePath;

constexpr const char* kConfigFileName = "morv.cfg";

// The record with every field at its default and every other byte zero.
ConfigRecord defaultConfigRecord();

enum class ConfigFileRead {
    kRead,
    kMissing,     // nothing of that name
    kUnreadable,  // it exists but cannot be read: no permission, not a regular file, I/O error
};

// Reads a settings file into `record`. A file shorter than the record gives its bytes; the
// fields it does not reach completely take their defaults (a zero base port would leave the
// program without a channel); bytes past the record are not read. Only a regular file is read
// (a FIFO or device is kUnreadable, never waited on). False, with `record` as it was, unless
// the file was read; `found` (when given) says why.
bool readConfigFile(const std::string& path, ConfigRecord& record, ConfigFileRead* found = nullptr);

// Writes the 707 bytes to `path` atomically: a temporary file in the same folder, renamed over
// the old one once complete, so an interrupted save never leaves a truncated file. False
// when the file could not be written (the old file, if any, stays as it was).
bool writeConfigFile(const std::string& path, const ConfigRecord& record);

// Runs the save step (when one is set), then writes morv.cfg. A failure is
// silent: the program goes on with the settings in memory. Does not write while
// configSaveBlocked() (a morv.cfg that could not be read holds settings that are not ours to
// overwrite).
void saveConfig();

// A part of the program that keeps settings of its own outside the record (the register
// window's send values) copies them into it here, before each save writes the file.
using ConfigSaveStep = void (*)(ConfigRecord& record);
void setConfigSaveStep(ConfigSaveStep step);

// Sets the record to its defaults and writes morv.cfg.
void writeDefaultConfig();

// Start-up step 1: reads morv.cfg, or writes the defaults when there is none. A morv.cfg that
// exists but cannot be read leaves the defaults in memory, is not written, and blocks every
// save of this run. Returns what was found.
ConfigFileRead loadConfig();

// True after loadConfig found a morv.cfg it could not read.
bool configSaveBlocked();
// Lets saves write again (a new run in tests).
void unblockConfigSave();

// What the user is told when morv.cfg could not be read (CP866).
const char* unreadableConfigText();
