// The command line: MORV's own options first, then the two positional arguments, a channel
// preset and an ATA command file:
//     morv [options] [p|f|s|other] [command-file]
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class MachineChoice { kVirtualPc, kHostPc, kPassThrough };

struct CommandLine {
    MachineChoice machine = MachineChoice::kVirtualPc;
    std::string simProfile;  // --sim=PROFILE; empty: the built-in machine
    std::string devicePath;  // --device=PATH: the drive behind SG_IO (kPassThrough)
    std::string com1Device;  // --com1=DEVICE; empty: the default line
    std::string com2Device;
    bool help = false;
    bool version = false;
    std::vector<std::string> positional;
    std::string error;  // non-empty: the options are wrong (the text names the offending one)
};

// Options are recognised only before the first positional argument; "--" ends them.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The text of --help (UTF-8).
std::string usageText();

constexpr const char* kVersionText = "3.1";

struct StartupChoice {
    uint16_t basePort;
    uint16_t controlPort;
    std::string commandFile;
};

// The channel and command file for this run. The first argument, compared whole with ASCII
// letters folded to upper case, picks a preset: P 100h/10Eh, F 1F0h/3F6h, S 170h/376h; anything
// else keeps the record's ports. A command file can only follow a first argument; without one
// it is "default.ini".
StartupChoice startupChoice(const std::vector<std::string>& positional, uint16_t recordBase,
                            uint16_t recordControl);
