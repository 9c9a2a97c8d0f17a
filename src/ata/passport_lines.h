// What the passport window shows, decided from the IDENTIFY words and the two further answers
// it asks the hardware for. Kept apart from the view so that every rule can be checked on
// recorded IDENTIFY data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ata/identify_data.h"
#include "platform/kernel_drive.h"

// One passport row: a label at column 1 and its value at column 28, both CP866.
struct PassportLine {
    int row;
    std::string label;
    std::string value;
};

// The on-board Intel IDE function of the current channel.
struct IntelIdeState {
    uint16_t deviceId;   // configuration word 02h
    uint8_t timingHigh;  // configuration byte 41h (primary) or 43h (secondary)
};

struct PassportFacts {
    // The native maximum address: READ NATIVE MAX ADDRESS EXT on a drive with 48-bit
    // addressing, READ NATIVE MAX ADDRESS otherwise. Looked at only when
    // passportNeedsNativeMax says so; empty when the drive did not give it.
    std::optional<uint64_t> nativeMax = 0;
    // The on-board Intel IDE function, on a machine whose channels are the PC's own.
    std::optional<IntelIdeState> controller;
    // The controller a drive reached through the kernel really sits behind; it takes the place
    // of the two controller rows, and nothing else does (no other controller's timing).
    std::optional<platform::DriveAdapter> adapter;
};

// The host protected area line needs the native maximum only when the area is supported and
// enabled.
bool passportNeedsNativeMax(const IdentifyData& id);

std::vector<PassportLine> passportLines(const IdentifyData& id, const PassportFacts& facts);

// The values of single lines (CP866), for the rules with many cases.
std::string passportLba28Capacity(uint32_t sectors);
std::string passportLba48Capacity(uint64_t sectors);
// A native maximum that could not be read affects this row alone: "не прочитан".
std::string passportLbaLimit(const IdentifyData& id, std::optional<uint64_t> nativeMax);
std::string passportAcoustic(const IdentifyData& id);
std::string passportPassword(const IdentifyData& id);
// Empty when word 80 reports no major version.
std::string passportStandard(const IdentifyData& id);
std::string passportMaxModes(const IdentifyData& id);
std::string passportCurrentDma(const IdentifyData& id);
std::string passportControllerName(uint16_t deviceId);
std::string passportControllerMode(uint8_t timingHigh);
// The two rows of a drive's host adapter: who made it (a USB bridge: its own strings), then
// its kind, ids and place ("SATA AHCI 8086:2922 00:1f.2").
std::string passportAdapterName(const platform::DriveAdapter& adapter);
std::string passportAdapterKind(const platform::DriveAdapter& adapter);

// The text shown instead of the rows when IDENTIFY cannot be read during a redraw.
const char* passportReadFailure();
// The two lines shown instead of the rows when the drive did not answer IDENTIFY in time.
const char* passportBusyLine();
const char* passportReadAgainHint();
