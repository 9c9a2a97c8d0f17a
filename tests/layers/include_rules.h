// The direction of includes between the folders of src/, as a table the test checks every
// source file against.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct IncludeViolation {
    std::string file;  // relative to the source root, e.g. "ata/ata_wait.cpp"
    int line = 0;
    std::string included;  // as written, e.g. "regs/register_window.h"
    std::string rule;      // the rule it breaks, in words
};

// Every #include "..." under `sourceRoot` (the src folder) that breaks a rule.
std::vector<IncludeViolation> findIncludeViolations(const std::filesystem::path& sourceRoot);

// The rules in words, for a failure message.
std::string describeIncludeRules();

// Every line under `sourceRoot` that reaches the drive past its handle: a call of the platform's
// port functions (inportb, outportb, inport, outport, inportd, outportd, insw, outsw, insd,
// outsd) outside src/ata, src/platform, the UART of src/terminal and the PCI configuration
// mechanism of src/pci, or a global channel (a Channel declared extern, or the fields of one
// named `channel` read or written) anywhere.
// `included` holds the offending text. Comments are not code.
std::vector<IncludeViolation> findDriveAccessViolations(const std::filesystem::path& sourceRoot);

// The drive access rules in words, for a failure message.
std::string describeDriveAccessRules();

// Units of src/ that include each other: a unit is a file's path without its extension
// ("editors/buffer_viewer" for buffer_viewer.h and buffer_viewer.cpp), and "x.h" names a file
// of the including file's own folder.
struct IncludeCircle {
    std::vector<std::string> units;          // in name order
    std::vector<IncludeViolation> includes;  // every include from one of them to another
};

// Every set of units under `sourceRoot` that reach one another through includes (a circle of
// two, of three, or several circles that share units), except a set inside one of `allowed`.
std::vector<IncludeCircle> findIncludeCircles(
    const std::filesystem::path& sourceRoot,
    const std::vector<std::set<std::string>>& allowed = {});

// The circles src/ still has, each as the units it may pass through.
const std::vector<std::set<std::string>>& toleratedIncludeCircles();

// The rule in words, for a failure message.
std::string describeIncludeCircles();
