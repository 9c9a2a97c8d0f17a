// IDENTIFY images for the tests: built word by word, or read from the real drives' recordings
// in the shared corpus (four hex digits per word, in the order the drive sent them).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ata/identify_data.h"

// Puts `text` into words first.. as a drive does: first character of each pair in the high
// byte, padded with blanks to 2 * words characters.
void putIdentifyText(IdentifyData& id, int first, int words, const std::string& text);

// A plain 28-bit drive with every optional feature off: model, firmware and serial set,
// 1048576 sectors, 16383/16/63 geometry, PIO-2.
IdentifyData plainIdentify();

// The folder of recorded IDENTIFY images, or empty when the corpus is not there.
std::filesystem::path identifyCorpusDir();
bool loadIdentifyHex(const std::filesystem::path& file, IdentifyData& id);
// Model and firmware that a recording's notes give.
bool loadExpectedNames(const std::filesystem::path& file, std::string& model,
                       std::string& firmware);
